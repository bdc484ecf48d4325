/*
 * Checks how suggested download names are cleaned and numbered, how a free path is reserved in the
 * download folder, and what PageDownloads tells the user and logs. sanitize_download_name turns
 * any suggestion into one plain file name, and numbered_download_name puts a counter before its
 * extension. reserve_download_path uses both to pick the first name not already taken in the
 * folder, creating the folder first. The last test runs choose_destination, report_saved and
 * report_failed against a recording notifier and a manual clock, so the message text and the log
 * line can be compared exactly.
 */
#include "platform/headless/headless_platform.hpp"
#include "shell/page_downloads.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace norv;

namespace {

// One table row: the name a page suggests and the exact name sanitize_download_name must return
// for it.
struct NameCase {
    std::string suggested;
    std::string expected;
};

// Binary mode keeps the bytes as written, so the comparison with the log line below is exact.
std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Keeps each message as "title | body" in the order shown instead of displaying it; show always
// succeeds.
class RecordingNotifier : public Notifier {
public:
    Result<void> show(const std::string& title, const std::string& body) override {
        shown.push_back(title + " | " + body);
        return ok();
    }
    std::vector<std::string> shown;
};

} // namespace

TEST(DownloadNames, HostileSuggestionsBecomeOnePlainFileName) {
    // Path separators and control characters become underscores, leading dots and surrounding
    // spaces are dropped, and a name left empty becomes FALLBACK_DOWNLOAD_NAME. For example,
    // "../../.bashrc" becomes ".._.._.bashrc" once its slashes are replaced, and then
    // "_.._.bashrc" once its leading dots are dropped.
    const std::vector<NameCase> cases = {
        {"report.csv", "report.csv"},
        {"../../.bashrc", "_.._.bashrc"},
        {"/etc/passwd", "_etc_passwd"},
        {"..\\..\\boot.ini", "_.._boot.ini"},
        {".profile", "profile"},
        {"...", FALLBACK_DOWNLOAD_NAME},
        {"", FALLBACK_DOWNLOAD_NAME},
        {"   ", FALLBACK_DOWNLOAD_NAME},
        {"a\nb.csv", "a_b.csv"},
        {"tab\there\r.csv", "tab_here_.csv"},
        {std::string("nul\0byte.csv", 12), "nul_byte.csv"},
        {"del\x7f.csv", "del_.csv"},
        {"c1\xc2\x85.csv", "c1_.csv"},
        // A right-to-left override would show "invoice\u202Evsc.exe" as "invoiceexe.csv".
        {"invoice\xe2\x80\xaevsc.exe", "invoice_vsc.exe"},
        {"bad\xff\xfe utf8.csv", "bad\xef\xbf\xbd\xef\xbf\xbd utf8.csv"},
        {"Übersicht – März.csv", "Übersicht – März.csv"},
        {"  padded name.csv  ", "padded name.csv"},
    };
    // The suggestion is streamed so that a failing row names its input.
    for (const auto& c : cases) {
        EXPECT_EQ(sanitize_download_name(c.suggested), c.expected) << "suggested: " << c.suggested;
    }
}

// The stem is cut to MAX_FILE_NAME_BYTES - 7 - 4 bytes: 4 bytes for ".csv" and 7 left free, so
// that even numbering with MAX_DOWNLOAD_NUMBER stays within MAX_FILE_NAME_BYTES, as the next line
// checks.
TEST(DownloadNames, ALongNameIsCutBeforeItsExtensionWithRoomForANumber) {
    const std::string name = sanitize_download_name(std::string(300, 'a') + ".csv");
    EXPECT_EQ(name, std::string(MAX_FILE_NAME_BYTES - 7 - 4, 'a') + ".csv");
    EXPECT_LE(numbered_download_name(name, MAX_DOWNLOAD_NUMBER).size(), MAX_FILE_NAME_BYTES);

    // Multi-byte characters are never split, and an overlong "extension" is part of the name.
    std::string wide;
    // 150 two-byte characters make a 300-byte stem, followed by a 41-byte dotted tail.
    for (int i = 0; i < 150; ++i) {
        wide += "é";
    }
    const std::string cut = sanitize_download_name(wide + "." + std::string(40, 'x'));
    EXPECT_LE(cut.size(), MAX_FILE_NAME_BYTES - 7);
    // An even length means the cut falls between two two-byte characters, and the prefix check
    // shows that none of the tail survives.
    EXPECT_EQ(cut.size() % 2, 0u);
    EXPECT_EQ(cut, wide.substr(0, cut.size()));
}

// The number goes before the last dot only, so "archive.tar.gz" keeps ".gz" after it; a name
// without a dot gets the number at its end.
TEST(DownloadNames, NumbersGoBeforeTheExtension) {
    const std::vector<std::tuple<std::string, int, std::string>> cases = {
        {"report.csv", 1, "report (1).csv"},
        {"archive.tar.gz", 2, "archive.tar (2).gz"},
        {"README", 3, "README (3)"},
        {"download", 10, "download (10)"},
    };
    for (const auto& [name, number, expected] : cases) {
        EXPECT_EQ(numbered_download_name(name, number), expected);
    }
}

// The name of an existing file or link counts as taken, and the chosen path is left as an empty
// file.
TEST(DownloadNames, ReservingNeverReusesAnExistingFileOrLink) {
    headless::TempPaths paths;
    const std::filesystem::path dir = paths.download_dir();
    // The folder does not exist yet; the first reservation creates it.
    auto first = reserve_download_path(dir, "report.csv");
    ASSERT_TRUE(first) << first.error();
    EXPECT_EQ(*first, dir / "report.csv");
    { std::ofstream(*first) << "kept"; }
    // A dangling link: a check that followed the link would find nothing there and call the name
    // free, so getting "report (2).csv" shows it is treated as taken.
    std::filesystem::create_symlink("/nonexistent/target", dir / "report (1).csv");

    auto second = reserve_download_path(dir, "report.csv");
    ASSERT_TRUE(second) << second.error();
    EXPECT_EQ(*second, dir / "report (2).csv");
    // Neither the existing file nor the link is touched.
    EXPECT_EQ(read_file(dir / "report.csv"), "kept");
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "report (1).csv"));
    EXPECT_EQ(std::filesystem::file_size(*second), 0u);
}

// A regular file at the folder's path makes creating the folder fail, and the reservation reports
// that instead of picking a path.
TEST(DownloadNames, AFileWhereTheFolderShouldBeFailsTheReservation) {
    headless::TempPaths paths;
    std::filesystem::create_directories(paths.root);
    { std::ofstream(paths.download_dir()) << "not a folder"; }
    auto reserved = reserve_download_path(paths.download_dir(), "x.csv");
    ASSERT_FALSE(reserved);
    EXPECT_TRUE(reserved.error().starts_with("Cannot create the download folder ")) << reserved.error();
}

// The message and the log get the same cleaned names: "../metrics.csv" becomes "_metrics.csv", and
// "a\nb.csv" becomes "a_b.csv".
TEST(PageDownloads, TellsTheUserWhereTheFileWentAndLogsAFailure) {
    headless::TempPaths paths;
    RecordingNotifier notifier;
    headless::ManualClock clock;
    // A fixed system time, so the log's timestamp is known in advance.
    clock.set_system(std::chrono::system_clock::time_point(std::chrono::seconds(1'800'000'000)));
    PageDownloads downloads(&paths, &notifier, &clock);

    auto path = downloads.choose_destination("../metrics.csv");
    ASSERT_TRUE(path) << path.error();
    EXPECT_EQ(*path, std::filesystem::path(paths.download_dir()) / "_metrics.csv");
    downloads.report_saved(*path);
    // Only the failure is written to the diagnostics log; the whole log being one line shows that
    // report_saved only notifies.
    downloads.report_failed("a\nb.csv", "Disk full");

    ASSERT_EQ(notifier.shown.size(), 2u);
    EXPECT_EQ(notifier.shown[0], "Download saved | _metrics.csv was saved to " + paths.download_dir() + ".");
    EXPECT_EQ(notifier.shown[1], "Download failed | a_b.csv could not be saved: Disk full");
    const auto log = std::filesystem::path(*paths.profile) / ".corvane/logs/diagnostics.log";
    EXPECT_EQ(read_file(log), "{\"timestamp\":\"2027-01-15T08:00:00Z\",\"event\":\"download-failed\","
                              "\"fileName\":\"a_b.csv\",\"error\":\"Disk full\"}\n");
}
