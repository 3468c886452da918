#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/Url.h"
#include "platform/UrlComponents.h"

using platform::QueryItem;
using platform::Url;
using platform::UrlComponents;

namespace {

// Sets $HOME for one test.
class ScopedHome {
  public:
    explicit ScopedHome(const char* value) {
        if (const char* old = std::getenv("HOME")) old_ = old;
        setenv("HOME", value, 1);
    }
    ~ScopedHome() { old_ ? setenv("HOME", old_->c_str(), 1) : unsetenv("HOME"); }

  private:
    std::optional<std::string> old_;
};

Url url(std::string_view text) {
    auto parsed = Url::parse(text);
    EXPECT_TRUE(parsed) << text;
    return parsed.value_or(Url());
}

}  // namespace

TEST(Url, ParsesAbsoluteUrls) {
    struct Case {
        const char* text;
        const char* scheme;
        const char* host;
        const char* path;
        const char* last;
    };
    const Case cases[] = {
        {"x-purlane-agent://clean?token=%23SCRUB", "x-purlane-agent", "clean", "", ""},
        {"file:///tmp/a%20b.txt", "file", "", "/tmp/a b.txt", "a b.txt"},
        {"https://example.com/a?b=c#d", "https", "example.com", "/a", "a"},
        {"HTTP://User:pw@Example.COM:8080/dir/", "HTTP", "Example.COM", "/dir", "dir"},
        {"file:///", "file", "", "/", "/"},
        {"mailto:someone@example.com", "mailto", "", "someone@example.com", "someone@example.com"},
        {"file:///caf%C3%A9/%E2%82%AC", "file", "", "/café/€", "€"},
        {"http://[::1]:80/", "http", "[::1]", "/", "/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Url u = url(c.text);
        EXPECT_EQ(u.absoluteString(), c.text);
        EXPECT_EQ(u.description(), c.text);
        EXPECT_EQ(u.scheme(), c.scheme);
        EXPECT_EQ(u.host(), c.host);
        EXPECT_EQ(u.path(), c.path);
        EXPECT_EQ(u.lastPathComponent(), c.last);
    }
}

TEST(Url, RefusesWhatIsNoAbsoluteUrl) {
    for (const char* text : {
             "",                       // nothing
             "relative/path",          // no scheme: nothing to resolve it against
             "/absolute/path",         //
             "//host/path",            //
             "file:///tmp/a b.txt",    // space not encoded
             "http://exa mple.com/",   //
             "file:///caf\xC3\xA9",    // raw non-ASCII
             "http://a/%zz",           // malformed escapes
             "http://a/%4",            //
             "http://a/?q=%",          //
             "http://a/%FF",           // escapes that are no UTF-8
             "http://a/%C3",           //
             "1http://a/",             // a scheme starts with a letter
             ":no-scheme",             //
             "http://a:8x/",           // port
             "http://a:99999999999/",  //
             "http://[::1/",           // unclosed IP literal
             "http://a[b]/",           // brackets outside a host
             "http://a/#frag#ment",    // second "#"
             "http://a/\"quoted\"",    //
             "http://a/<tag>",         //
             "http://a/back\\slash",   //
         }) {
        EXPECT_FALSE(Url::parse(text)) << text;
    }
}

TEST(Url, SchemeKeepsItsCaseButComparesWithout) {
    const Url u = url("FILE:///tmp/x");
    EXPECT_EQ(u.scheme(), "FILE");
    EXPECT_TRUE(u.isFileURL());
    EXPECT_TRUE(u.hasScheme("file"));
    EXPECT_FALSE(u.hasScheme("fil"));
    EXPECT_FALSE(url("https://x/").isFileURL());
    EXPECT_FALSE(Url().isFileURL());
}

TEST(Url, FileUrlsEncodeWhatPathsHold) {
    EXPECT_EQ(Url::fileURLWithPath("/tmp/a b.txt").absoluteString(), "file:///tmp/a%20b.txt");
    EXPECT_EQ(Url::fileURLWithPath("/tmp/dir", true).absoluteString(), "file:///tmp/dir/");
    EXPECT_EQ(Url::fileURLWithPath("/tmp/dir/", true).absoluteString(), "file:///tmp/dir/");
    EXPECT_EQ(Url::fileURLWithPath("/").absoluteString(), "file:///");
    EXPECT_EQ(Url::fileURLWithPath("//tmp//x").absoluteString(), "file:///tmp/x");
    // Characters with a meaning in URLs must not end the path.
    EXPECT_EQ(Url::fileURLWithPath("/a?b#c%d;e").absoluteString(), "file:///a%3Fb%23c%25d%3Be");

    const Url unicode = Url::fileURLWithPath("/Users/zoë/Notes €.txt");
    EXPECT_EQ(unicode.absoluteString(), "file:///Users/zo%C3%AB/Notes%20%E2%82%AC.txt");
    EXPECT_EQ(unicode.path(), "/Users/zoë/Notes €.txt");
    EXPECT_EQ(unicode.lastPathComponent(), "Notes €.txt");
    EXPECT_EQ(unicode.pathExtension(), "txt");
    EXPECT_TRUE(unicode.isFileURL());

    // Linux file names are bytes; the URL stays valid text.
    const Url bytes = Url::fileURLWithPath("/tmp/bad\xFFname");
    EXPECT_EQ(bytes.absoluteString(), "file:///tmp/bad%EF%BF%BDname");
    ASSERT_TRUE(Url::parse(bytes.absoluteString()));
}

TEST(Url, RelativeFilePathsStartAtTheCurrentDirectory) {
    const std::string here = std::filesystem::current_path().string();
    EXPECT_EQ(Url::fileURLWithPath("sub/f.txt").path(), (here == "/" ? "" : here) + "/sub/f.txt");
    const Url self = Url::fileURLWithPath("");
    EXPECT_EQ(self.path(), here);
    EXPECT_TRUE(self.hasDirectoryPath());
}

TEST(Url, ExpandsTilde) {
    ScopedHome home("/home/tester/");
    EXPECT_EQ(Url::expandTilde("~"), "/home/tester");
    EXPECT_EQ(Url::expandTilde("~/Documents/a.txt"), "/home/tester/Documents/a.txt");
    EXPECT_EQ(Url::expandTilde("/abs/~/x"), "/abs/~/x");
    EXPECT_EQ(Url::expandTilde("not~"), "not~");
    EXPECT_EQ(Url::expandTilde("~no-such-user-here-42/x"), "~no-such-user-here-42/x");
    EXPECT_EQ(Url::expandTilde("~root/x").substr(0, 1), "/");
}

TEST(Url, PathComponentsAndExtensions) {
    struct Case {
        const char* text;
        std::vector<std::string> components;
        const char* extension;
    };
    const Case cases[] = {
        {"file:///tmp/dir/", {"/", "tmp", "dir"}, ""},
        {"file:///", {"/"}, ""},
        {"file:///a//b.tar.gz", {"/", "a", "b.tar.gz"}, "gz"},
        {"file:///x/.hidden", {"/", "x", ".hidden"}, ""},
        {"file:///x/a%2Fb.txt", {"/", "x", "a/b.txt"}, "txt"},
        {"x-plagent://prefs?pane=general", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Url u = url(c.text);
        EXPECT_EQ(u.pathComponents(), c.components);
        EXPECT_EQ(u.pathExtension(), c.extension);
    }
}

TEST(Url, PathOperations) {
    const Url tmp = url("file:///tmp");
    EXPECT_EQ(tmp.appendingPathComponent("a b.txt").absoluteString(), "file:///tmp/a%20b.txt");
    EXPECT_EQ(tmp.appendingPathComponent("sub", true).absoluteString(), "file:///tmp/sub/");
    EXPECT_EQ(tmp.appendingPathComponent("x/y").absoluteString(), "file:///tmp/x/y");
    EXPECT_EQ(url("file:///tmp/").appendingPathComponent("/z").absoluteString(), "file:///tmp/z");
    EXPECT_EQ(url("https://h").appendingPathComponent("p").absoluteString(), "https://h/p");
    EXPECT_EQ(url("https://h/a?q=1#f").appendingPathComponent("b").absoluteString(),
              "https://h/a/b?q=1#f");
    EXPECT_EQ(tmp.appendingPathComponent("a?#").lastPathComponent(), "a?#");

    EXPECT_EQ(url("file:///tmp/a.txt").deletingLastPathComponent().absoluteString(),
              "file:///tmp/");
    EXPECT_EQ(url("file:///tmp/dir/").deletingLastPathComponent().absoluteString(), "file:///tmp/");
    EXPECT_EQ(url("file:///tmp").deletingLastPathComponent().absoluteString(), "file:///");
    EXPECT_EQ(url("file:///").deletingLastPathComponent().absoluteString(), "file:///");

    EXPECT_EQ(url("file:///t/a.txt").deletingPathExtension().absoluteString(), "file:///t/a");
    EXPECT_EQ(url("file:///t.d/a").deletingPathExtension().absoluteString(), "file:///t.d/a");
    EXPECT_EQ(url("file:///t/.rc").deletingPathExtension().absoluteString(), "file:///t/.rc");
    EXPECT_EQ(url("file:///t/a").appendingPathExtension("rtf").absoluteString(), "file:///t/a.rtf");
    EXPECT_EQ(url("file:///t/pkg/").appendingPathExtension("app").absoluteString(),
              "file:///t/pkg.app/");
    EXPECT_EQ(url("file:///").appendingPathExtension("x").absoluteString(), "file:///");
}

TEST(Url, Standardized) {
    const std::pair<const char*, const char*> cases[] = {
        {"file:///a/b/../c", "file:///a/c"},
        {"file:///a/./b/.", "file:///a/b/"},
        {"file:///a/b/..", "file:///a/"},
        {"file:///../../x", "file:///x"},
        {"http://h/a/../../b?q=..#..", "http://h/b?q=..#.."},
        {"file:///a/..b/c", "file:///a/..b/c"},
        {"x:/..//y", "x:/.//y"},  // without "/." the path would turn into a host
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(url(in).standardized().absoluteString(), out) << in;
    }
    const Url odd = url("x:/..//y").standardized();
    EXPECT_EQ(odd.host(), "");
    EXPECT_EQ(odd.path(), "/.//y");
}

TEST(Url, ComparesByText) {
    EXPECT_EQ(url("file:///a"), Url::fileURLWithPath("/a"));
    EXPECT_FALSE(url("file:///a") == url("FILE:///a"));
    EXPECT_TRUE(url("file:///a") < url("file:///b"));
    EXPECT_TRUE(Url().empty());
    EXPECT_EQ(Url().appendingPathComponent("x"), Url());
}

TEST(UrlComponents, QueryItems) {
    struct Case {
        const char* text;
        std::vector<QueryItem> items;
    };
    const Case cases[] = {
        {"x:?a=1&b&c=", {{"a", "1"}, {"b", std::nullopt}, {"c", ""}}},
        {"x-purlane-agent://clean?token=%23SCRUB", {{"token", "#SCRUB"}}},
        {"x:?q=a+b", {{"q", "a+b"}}},
        {"x:?q=a%20b&%26=%3D", {{"q", "a b"}, {"&", "="}}},
        {"x:?a=b=c", {{"a", "b=c"}}},
        {"x:?a&&b", {{"a", std::nullopt}, {"", std::nullopt}, {"b", std::nullopt}}},
        {"x:?n=%C3%A9", {{"n", "é"}}},
        {"x:?", {}},
        {"x:", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parts = UrlComponents::parse(c.text);
        ASSERT_TRUE(parts);
        EXPECT_EQ(parts->queryItems(), c.items);
    }
    // The empty query is a query; none is none.
    EXPECT_EQ(UrlComponents::parse("x:?")->percentEncodedQuery(), "");
    EXPECT_EQ(UrlComponents::parse("x:")->percentEncodedQuery(), std::nullopt);
    EXPECT_EQ(UrlComponents::parse("x:?b&b=2")->queryItem("b")->value, std::nullopt);
    EXPECT_FALSE(UrlComponents::parse("x:?b")->queryItem("c"));
}

TEST(UrlComponents, MalformedOrNonUtf8EscapesRefuseTheWholeText) {
    for (const char* text : {"x:?a=%zz", "x:?a=%4", "x:?a=%", "x:?%E2%82", "x:#%G0", "%",
                             "x://u%@h", "x://h%/", "x:/%C0%AF"}) {
        EXPECT_FALSE(UrlComponents::parse(text)) << text;
    }
}

TEST(UrlComponents, Parts) {
    const auto p =
        UrlComponents::parse("https://us%20er:p%3Aw@Host.example:8443/a%20b/c?q=1#fr%20ag");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->scheme(), "https");
    EXPECT_EQ(p->user(), "us er");
    EXPECT_EQ(p->password(), "p:w");
    EXPECT_EQ(p->host(), "Host.example");
    EXPECT_EQ(p->port(), 8443);
    EXPECT_EQ(p->path(), "/a b/c");
    EXPECT_EQ(p->percentEncodedPath(), "/a%20b/c");
    EXPECT_EQ(p->query(), "q=1");
    EXPECT_EQ(p->fragment(), "fr ag");
    EXPECT_EQ(p->string(), "https://us%20er:p%3Aw@Host.example:8443/a%20b/c?q=1#fr%20ag");

    // Relative references are components, not Urls.
    const auto rel = UrlComponents::parse("a/b?c");
    ASSERT_TRUE(rel);
    EXPECT_FALSE(rel->scheme());
    EXPECT_EQ(rel->path(), "a/b");
    EXPECT_FALSE(rel->url());
    EXPECT_TRUE(UrlComponents::parse(""));

    EXPECT_EQ(UrlComponents::parse("file:///x")->host(), "");
    EXPECT_EQ(UrlComponents::parse("http://h:/")->port(), std::nullopt);
    EXPECT_EQ(UrlComponents::parse("mailto:x")->host(), std::nullopt);
}

TEST(UrlComponents, BuildsUrls) {
    UrlComponents c;
    EXPECT_FALSE(c.setScheme("1x"));
    ASSERT_TRUE(c.setScheme("x-purlane-agent"));
    c.setHost("apply");
    c.setQueryItems(std::vector<QueryItem>{{"token", "#SCRUB"}, {"a&b", "c=d+e f"}, {"flag", {}}});
    const auto u = c.url();
    ASSERT_TRUE(u);
    EXPECT_EQ(u->absoluteString(), "x-purlane-agent://apply?token=%23SCRUB&a%26b=c%3Dd+e%20f&flag");
    EXPECT_EQ(UrlComponents(*u).queryItems(), c.queryItems());

    c.setQueryItems(std::vector<QueryItem>{});
    EXPECT_EQ(c.url()->absoluteString(), "x-purlane-agent://apply?");
    c.setQueryItems(std::nullopt);
    EXPECT_EQ(c.url()->absoluteString(), "x-purlane-agent://apply");

    // A host needs a path that starts with "/"; without one, "//" cannot start the path.
    c.setPath("rel");
    EXPECT_FALSE(c.url());
    c.setPath("/p a/ü?");
    EXPECT_EQ(c.url()->absoluteString(), "x-purlane-agent://apply/p%20a/%C3%BC%3F");
    c.setHost(std::nullopt);
    c.setPath("//p");
    EXPECT_FALSE(c.url());

    EXPECT_FALSE(c.setPercentEncodedQuery("a b"));
    EXPECT_FALSE(c.setPercentEncodedPath("/%zz"));
    EXPECT_FALSE(c.setPort(-1));
    EXPECT_EQ(c.path(), "//p");
}
