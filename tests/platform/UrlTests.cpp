#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <tuple>

#include "platform/core/Url.h"
#include "platform/core/UrlComponents.h"
#include "tests/support/ScopedEnv.h"

using platform::QueryItem;
using platform::Url;
using platform::UrlComponents;

namespace {

Url url(std::string_view text) {
    auto parsed = Url::parse(text);
    EXPECT_TRUE(parsed) << text;
    return parsed.value_or(Url());
}

std::string text(const Url& u) {
    return u.absoluteString();
}

}  // namespace

TEST(Url, ParsesAbsoluteUrls) {
    // text, scheme, host, path, last path component
    const char* const cases[][5] = {
        {"x-purlane-agent://clean?token=%23SCRUB", "x-purlane-agent", "clean", "", ""},
        {"file:///tmp/a%20b.txt", "file", "", "/tmp/a b.txt", "a b.txt"},
        {"https://example.com/a?b=c#d", "https", "example.com", "/a", "a"},
        {"HTTP://User:pw@Example.COM:8080/dir/", "HTTP", "Example.COM", "/dir", "dir"},
        {"file:///", "file", "", "/", "/"},
        {"mailto:someone@example.com", "mailto", "", "someone@example.com", "someone@example.com"},
        {"file:///caf%C3%A9/%E2%82%AC", "file", "", "/café/€", "€"},
        {"http://[::1]:80/", "http", "[::1]", "/", "/"},
    };
    for (const auto& c : cases) {
        const Url u = url(c[0]);
        EXPECT_EQ(text(u), c[0]);
        EXPECT_EQ(u.scheme(), c[1]) << c[0];
        EXPECT_EQ(u.host(), c[2]) << c[0];
        EXPECT_EQ(u.path(), c[3]) << c[0];
        EXPECT_EQ(u.lastPathComponent(), c[4]) << c[0];
    }
}

TEST(Url, RefusesWhatIsNoAbsoluteUrl) {
    const std::vector<std::vector<const char*>> groups = {
        {"", "relative/path", "/absolute/path", "//host/path"},  // nothing to resolve against
        {"file:///tmp/a b.txt", "http://exa mple.com/", "file:///caf\xC3\xA9"},  // not encoded
        {"http://a/%zz", "http://a/%4", "http://a/?q=%", "http://a/%FF", "http://a/%C3"},
        {"1http://a/", ":no-scheme", "http://a:8x/", "http://a:99999999999/"},
        {"http://[::1/", "http://a[b]/", "http://a/#frag#ment", "http://a/\"quoted\""},
        {"http://a/<tag>", "http://a/back\\slash"},
    };
    for (const auto& group : groups)
        for (const char* bad : group) EXPECT_FALSE(Url::parse(bad)) << bad;
}

TEST(Url, FileUrlsEncodeWhatPathsHold) {
    EXPECT_EQ(text(Url::fileURLWithPath("/tmp/a b.txt")), "file:///tmp/a%20b.txt");
    EXPECT_EQ(text(Url::fileURLWithPath("/tmp/dir", true)), "file:///tmp/dir/");
    EXPECT_EQ(text(Url::fileURLWithPath("//tmp//x")), "file:///tmp/x");
    // Characters with a meaning in URLs must not end the path.
    EXPECT_EQ(text(Url::fileURLWithPath("/a?b#c%d;e")), "file:///a%3Fb%23c%25d%3Be");
    const Url unicode = Url::fileURLWithPath("/Users/zoë/Notes €.txt");
    EXPECT_EQ(text(unicode), "file:///Users/zo%C3%AB/Notes%20%E2%82%AC.txt");
    EXPECT_EQ(unicode.path(), "/Users/zoë/Notes €.txt");
    // Linux file names are bytes; the URL stays valid text.
    const Url bytes = Url::fileURLWithPath("/tmp/bad\xFFname");
    EXPECT_EQ(text(bytes), "file:///tmp/bad%EF%BF%BDname");
    EXPECT_TRUE(Url::parse(text(bytes)));

    const std::string here = std::filesystem::current_path().string();
    EXPECT_EQ(Url::fileURLWithPath("sub/f.txt").path(), (here == "/" ? "" : here) + "/sub/f.txt");
    EXPECT_EQ(Url::fileURLWithPath("").path(), here);
    EXPECT_TRUE(Url::fileURLWithPath("").hasDirectoryPath());
}

TEST(Url, ExpandsTilde) {
    testsupport::ScopedEnv home("HOME", "/home/tester/");
    EXPECT_EQ(Url::expandTilde("~"), "/home/tester");
    EXPECT_EQ(Url::expandTilde("~/Documents/a.txt"), "/home/tester/Documents/a.txt");
    EXPECT_EQ(Url::expandTilde("~no-such-user-here-42/x"), "~no-such-user-here-42/x");
    EXPECT_EQ(Url::expandTilde("~root/x").substr(0, 1), "/");
}

TEST(Url, PathComponentsAndExtensions) {
    const std::tuple<const char*, std::vector<std::string>, const char*> cases[] = {
        {"file:///tmp/dir/", {"/", "tmp", "dir"}, ""},
        {"file:///a//b.tar.gz", {"/", "a", "b.tar.gz"}, "gz"},
        {"file:///x/a%2Fb.txt", {"/", "x", "a/b.txt"}, "txt"},
        {"x-plagent://prefs?pane=general", {}, ""},
    };
    for (const auto& [in, components, extension] : cases) {
        EXPECT_EQ(url(in).pathComponents(), components) << in;
        EXPECT_EQ(url(in).pathExtension(), extension) << in;
    }
}

TEST(Url, PathOperations) {
    const Url tmp = url("file:///tmp");
    const std::pair<Url, const char*> cases[] = {
        {tmp.appendingPathComponent("a b.txt"), "file:///tmp/a%20b.txt"},
        {url("file:///tmp/").appendingPathComponent("/z"), "file:///tmp/z"},
        {url("https://h").appendingPathComponent("p"), "https://h/p"},
        {url("https://h/a?q=1#f").appendingPathComponent("b"), "https://h/a/b?q=1#f"},
        {url("file:///tmp/a.txt").deletingLastPathComponent(), "file:///tmp/"},
        {tmp.deletingLastPathComponent(), "file:///"},
        {url("file:///").deletingLastPathComponent(), "file:///"},
        {url("file:///t/a.txt").deletingPathExtension(), "file:///t/a"},
        {url("file:///t.d/a").deletingPathExtension(), "file:///t.d/a"},
        {url("file:///t/.rc").deletingPathExtension(), "file:///t/.rc"},
        {url("file:///t/a").appendingPathExtension("rtf"), "file:///t/a.rtf"},
        {url("file:///t/pkg/").appendingPathExtension("app"), "file:///t/pkg.app/"},
    };
    for (const auto& [result, expected] : cases) EXPECT_EQ(text(result), expected);
    EXPECT_EQ(tmp.appendingPathComponent("a?#").lastPathComponent(), "a?#");
}

TEST(Url, Standardized) {
    const char* const cases[][2] = {
        {"file:///a/b/../c", "file:///a/c"},
        {"file:///a/./b/.", "file:///a/b/"},
        {"file:///a/b/..", "file:///a/"},
        {"file:///../../x", "file:///x"},
        {"http://h/a/../../b?q=..#..", "http://h/b?q=..#.."},
        {"file:///a/..b/c", "file:///a/..b/c"},
        {"x:/..//y", "x:/.//y"},  // without "/." the path would turn into a host
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(text(url(in).standardized()), out) << in;
}

TEST(Url, SchemeKeepsItsCaseButComparesWithout) {
    const Url upper = url("FILE:///a");
    EXPECT_EQ(upper.scheme(), "FILE");
    EXPECT_TRUE(upper.isFileURL() && upper.hasScheme("file") && !upper.hasScheme("fil"));
    EXPECT_FALSE(url("https://x/").isFileURL());
    // Equality is by text.
    EXPECT_EQ(url("file:///a"), Url::fileURLWithPath("/a"));
    EXPECT_NE(url("file:///a"), upper);
}

TEST(UrlComponents, QueryItems) {
    const std::pair<const char*, std::vector<QueryItem>> cases[] = {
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
    for (const auto& [in, items] : cases) {
        const auto parts = UrlComponents::parse(in);
        ASSERT_TRUE(parts) << in;
        EXPECT_EQ(parts->queryItems(), items) << in;
    }
    // The empty query is a query; none is none.
    EXPECT_EQ(UrlComponents::parse("x:?")->percentEncodedQuery(), "");
    EXPECT_EQ(UrlComponents::parse("x:")->percentEncodedQuery(), std::nullopt);
    EXPECT_EQ(UrlComponents::parse("x:?b&b=2")->queryItem("b")->value, std::nullopt);
    EXPECT_FALSE(UrlComponents::parse("x:?b")->queryItem("c"));
    // Malformed or non-UTF-8 escapes refuse the whole text.
    for (const char* bad : {"x:?a=%zz", "x:?a=%4", "x:?a=%", "x:?%E2%82", "x:#%G0", "%", "x://u%@h",
                            "x://h%/", "x:/%C0%AF"}) {
        EXPECT_FALSE(UrlComponents::parse(bad)) << bad;
    }
}

TEST(UrlComponents, Parts) {
    const auto p =
        UrlComponents::parse("https://us%20er:p%3Aw@Host.example:8443/a%20b/c?q=1#fr%20ag");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->user(), "us er");
    EXPECT_EQ(p->password(), "p:w");
    EXPECT_EQ(p->port(), 8443);
    EXPECT_EQ(p->path(), "/a b/c");
    EXPECT_EQ(p->fragment(), "fr ag");
    EXPECT_EQ(p->string(), "https://us%20er:p%3Aw@Host.example:8443/a%20b/c?q=1#fr%20ag");
    // Relative references are components, not Urls.
    const auto rel = UrlComponents::parse("a/b?c");
    ASSERT_TRUE(rel);
    EXPECT_FALSE(rel->url());
    EXPECT_EQ(UrlComponents::parse("http://h:/")->port(), std::nullopt);
    EXPECT_EQ(UrlComponents::parse("mailto:x")->host(), std::nullopt);
}

TEST(UrlComponents, BuildsUrls) {
    UrlComponents c;
    ASSERT_TRUE(c.setScheme("x-purlane-agent"));
    c.setHost("apply");
    c.setQueryItems(std::vector<QueryItem>{{"token", "#SCRUB"}, {"a&b", "c=d+e f"}, {"flag", {}}});
    ASSERT_TRUE(c.url());
    EXPECT_EQ(text(*c.url()), "x-purlane-agent://apply?token=%23SCRUB&a%26b=c%3Dd+e%20f&flag");
    EXPECT_EQ(UrlComponents(*c.url()).queryItems(), c.queryItems());
    c.setQueryItems(std::vector<QueryItem>{});
    EXPECT_EQ(text(*c.url()), "x-purlane-agent://apply?");
    c.setQueryItems(std::nullopt);
    EXPECT_EQ(text(*c.url()), "x-purlane-agent://apply");

    // A host needs a path that starts with "/"; without one, "//" cannot start the path.
    c.setPath("rel");
    EXPECT_FALSE(c.url());
    c.setPath("/p a/ü?");
    EXPECT_EQ(text(*c.url()), "x-purlane-agent://apply/p%20a/%C3%BC%3F");
    c.setHost(std::nullopt);
    c.setPath("//p");
    EXPECT_FALSE(c.url());

    EXPECT_FALSE(c.setPercentEncodedQuery("a b"));
    EXPECT_FALSE(c.setPercentEncodedPath("/%zz"));
    EXPECT_FALSE(c.setPort(-1));
    EXPECT_EQ(c.path(), "//p");  // refused setters change nothing
}
