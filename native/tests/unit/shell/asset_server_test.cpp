/*
 * Tests how detail addresses under the alerts, partners and inspect prefixes map to the single
 * pre-rendered route stored under "_", and what serve_asset answers over a small packed export.
 * TestExport compresses a handful of pages and router files into an asset table, builds an app
 * context from it and forwards each request path to serve_asset. The first test checks the path
 * mapping alone; the second checks status, body and mime type of the served responses.
 */
#include "core/codec.hpp"
#include "shell/asset_server.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <optional>

using namespace norv;

namespace {

// A small export: the home and not-found pages, the alert queue, and each detail route's one
// pre-rendered page with its router data.
class TestExport {
public:
    TestExport() {
        add("/index.html", "text/html; charset=utf-8", "home");
        add("/404.html", "text/html; charset=utf-8", "not found");
        add("/alerts.html", "text/html; charset=utf-8", "alert queue");
        // Each prefix gets four files: the page, its router data, the tree file and a page segment
        // whose name embeds the prefix.
        for (const std::string prefix : {"alerts", "partners", "inspect"}) {
            add("/" + prefix + "/_.html", "text/html; charset=utf-8", prefix + " detail page");
            add("/" + prefix + "/_.txt", "text/x-component", prefix + " detail data");
            add("/" + prefix + "/_/__next._tree.txt", "text/x-component", prefix + " tree");
            add("/" + prefix + "/_/__next." + prefix + ".$d$id.__PAGE__.txt", "text/x-component",
                prefix + " page segment");
        }
        // A failed build is only recorded here, because gtest's fatal assertions cannot be used in
        // a constructor.
        auto context = build_app_context(m_table);
        EXPECT_TRUE(context);
        m_context = *context;
    }

    AssetResponse serve(std::string_view path) const { return serve_asset(*m_context, path); }

private:
    // The path and mime are kept in deques, whose push_back leaves earlier elements in place, so
    // references into them stay valid as more assets are added.
    void add(std::string path, std::string mime, std::string body) {
        m_strings.push_back(std::move(path));
        const std::string& stored_path = m_strings.back();
        m_strings.push_back(std::move(mime));
        const std::string& stored_mime = m_strings.back();
        // Bodies are stored brotli-compressed at quality 5, with the uncompressed size recorded
        // next to them.
        m_blobs.push_back(brotli_compress(body, 5));
        m_table.assets.push_back(PackedAsset{stored_path, stored_mime, m_blobs.back(), body.size(), {}});
    }

    std::deque<std::string> m_strings;
    std::deque<std::vector<std::uint8_t>> m_blobs;
    AssetTable m_table;
    std::shared_ptr<const AppContext> m_context;
};

} // namespace

// A query, a fragment or a trailing slash is ignored, and percent escapes may stay in the id. Tree
// and page-segment files map under "/_/". A ".txt" id maps to the data file only when "_rsc"
// appears among the query parameters, with or without a value. Deeper paths, other or differently
// cased prefixes, a missing leading slash, and empty or dot ids, plain or escaped, map to nothing.
TEST(DetailRouteAsset, MapsOneSegmentUnderEachPrefixToTheRouteFile) {
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"/alerts/a1", "/alerts/_"},
        {"/partners/acme-lab", "/partners/_"},
        {"/inspect/msg-42", "/inspect/_"},
        {"/alerts/a1/", "/alerts/_"},
        {"/alerts/a1?tab=notes#top", "/alerts/_"},
        {"/alerts/ORU%5ER01%2F2026%20%237", "/alerts/_"},
        {"/alerts/a1.txt?_rsc=1x2y", "/alerts/_.txt"},
        {"/alerts/a1.txt?tab=x&_rsc", "/alerts/_.txt"},
        // Without the router's mark, an id may itself end in ".txt".
        {"/inspect/msg001.txt", "/inspect/_"},
        {"/alerts/a1/__next._tree.txt?_rsc=z", "/alerts/_/__next._tree.txt"},
        {"/partners/p%201/__next.partners.$d$id.__PAGE__.txt",
         "/partners/_/__next.partners.$d$id.__PAGE__.txt"},
        // Not a detail address.
        {"/alerts", std::nullopt},
        {"/alerts/", std::nullopt},
        {"/alerts//", std::nullopt},
        {"/Alerts/a1", std::nullopt},
        {"/silences/a1", std::nullopt},
        {"alerts/a1", std::nullopt},
        {"/alerts/a/b", std::nullopt},
        {"/alerts/a/b/c", std::nullopt},
        {"/alerts/a1/__next._tree.html", std::nullopt},
        {"/alerts/a1/__next.%2F..%2F..%2Fsecret.txt", std::nullopt},
        {"/alerts/.txt?_rsc=1", std::nullopt},
        // Dot segments, plain or escaped, are never an id.
        {"/alerts/..", std::nullopt},
        {"/alerts/.", std::nullopt},
        {"/alerts/%2e%2E", std::nullopt},
        {"/alerts/../__next._tree.txt", std::nullopt},
        {"/alerts/%2E%2E.txt?_rsc=1", std::nullopt},
    };
    for (const auto& [path, expected] : cases) {
        EXPECT_EQ(detail_route_asset(path), expected) << path;
    }
}

// Exact files such as "/alerts" are served before detail mapping. A path that maps to nothing, or
// to a route file not in the export, answers 404 with the not-found page's body.
TEST(ServeAsset, AnsweringDetailAddressesWithTheRoutePageAndItsData) {
    TestExport out;
    struct Case {
        std::string path;
        int status;
        std::string body;
    };
    const std::vector<Case> cases = {
        {"/alerts/a1", 200, "alerts detail page"},
        {"/partners/Acme%20Lab", 200, "partners detail page"},
        {"/inspect/msg-42", 200, "inspect detail page"},
        {"/alerts/a1.txt?_rsc=abc", 200, "alerts detail data"},
        {"/inspect/m.txt?_rsc=abc", 200, "inspect detail data"},
        {"/partners/p1/__next._tree.txt", 200, "partners tree"},
        {"/alerts/a1/__next.alerts.$d$id.__PAGE__.txt?_rsc=x", 200, "alerts page segment"},
        // Known pages still win, unknown ones are still not found.
        {"/alerts", 200, "alert queue"},
        {"/", 200, "home"},
        {"/alerts/a/b", 404, "not found"},
        {"/alerts/a1/__next.missing.txt", 404, "not found"},
        {"/alerts/..", 404, "not found"},
        {"/alerts/%2E%2E/%2E%2E/index.html", 404, "not found"},
        {"/nowhere/a1", 404, "not found"},
    };
    for (const auto& c : cases) {
        const AssetResponse response = out.serve(c.path);
        EXPECT_EQ(response.status, c.status) << c.path;
        EXPECT_EQ(response.body, c.body) << c.path;
    }
    // The mime type is that of the route file actually served, not of the requested address.
    EXPECT_EQ(out.serve("/alerts/a1").mime, "text/html; charset=utf-8");
    EXPECT_EQ(out.serve("/alerts/a1.txt?_rsc=1").mime, "text/x-component");
}
