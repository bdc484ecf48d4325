// Packs a static web build into the executable: every file brotli-compressed into one blob,
// with a table of paths, MIME types and, for HTML pages, the hashes of their inline scripts.
//
// usage: norv_pack_assets <web-out-dir> <output-dir>

#include "core/codec.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Reads the whole file as raw bytes; binary mode keeps line endings, so the sizes and hashes match
// the file on disk.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// The extension is looked up exactly as written, so .HTML or a file with no extension falls back
// to application/octet-stream.
std::string mime_for(const fs::path& path) {
    static const std::map<std::string, std::string> types = {
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".json", "application/json"},
        {".txt", "text/x-component"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".ico", "image/x-icon"},
        {".jpg", "image/jpeg"},
        {".webp", "image/webp"},
        {".woff", "font/woff"},
        {".woff2", "font/woff2"},
        {".ttf", "font/ttf"},
        {".map", "application/json"},
        {".webmanifest", "application/manifest+json"},
    };
    auto found = types.find(path.extension().string());
    return found == types.end() ? "application/octet-stream" : found->second;
}

std::string lower(std::string text) {
    // The cast to unsigned char keeps bytes above 0x7f valid for tolower. Each byte maps to
    // exactly one byte, so offsets found in the lowered copy index the original text too.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The text of every <script> element without a src attribute, as the browser hashes it.
std::vector<std::string> inline_scripts(const std::string& html) {
    std::vector<std::string> scripts;
    // Tags are matched case-insensitively on the lowered copy, but the script text is taken from
    // the original html at the same offsets, so its hash covers the page's real bytes.
    const std::string lowered = lower(html);
    std::size_t pos = 0;
    while ((pos = lowered.find("<script", pos)) != std::string::npos) {
        const std::size_t tag_end = lowered.find('>', pos);
        // An unclosed tag, or a script without a closing tag, ends the scan; the scripts found
        // before it are kept.
        if (tag_end == std::string::npos) {
            break;
        }
        const std::string tag = lowered.substr(pos, tag_end - pos);
        const std::size_t close = lowered.find("</script", tag_end);
        if (close == std::string::npos) {
            break;
        }
        // src counts only when preceded by a space or a tab, so <script src=x> is external while
        // <script data-src=x> stays inline.
        const bool has_src =
            tag.find(" src=") != std::string::npos || tag.find("\tsrc=") != std::string::npos;
        if (!has_src) {
            scripts.push_back(html.substr(tag_end + 1, close - tag_end - 1));
        }
        // The next search starts at the closing tag, so a "<script" inside a script's text is
        // never read as a new tag.
        pos = close;
    }
    return scripts;
}

// Builds a C++ string literal: quotes and backslashes get a backslash, and control and non-ASCII
// bytes become octal escapes.
std::string cpp_string(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7f) {
            char buf[8];
            // Always three digits, so a following digit is never read into the escape: byte 1
            // followed by '7' gives \0017, which is byte 1 then 7, whereas \17 would be a single
            // byte.
            std::snprintf(buf, sizeof buf, "\\%03o", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

void write_if_changed(const fs::path& path, const std::string& content) {
    // An unchanged file is left untouched, so its modification time stays and tools that compare
    // timestamps see nothing new.
    if (fs::exists(path) && read_file(path) == content) {
        return;
    }
    std::ofstream(path, std::ios::binary) << content;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: norv_pack_assets <web-out-dir> <output-dir>\n";
        return 2;
    }
    const fs::path input = argv[1];
    const fs::path output = argv[2];
    // The output folder is created even when the input check below fails.
    fs::create_directories(output);
    if (!fs::is_directory(input)) {
        std::cerr << "norv_pack_assets: " << input << " is not a folder; build the web interface first\n";
        return 1;
    }

    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(input)) {
        if (entry.is_regular_file()) {
            files.push_back(entry.path());
        }
    }
    // Directory iteration order is unspecified, so sorting fixes the order of the blob and the
    // table across runs.
    std::sort(files.begin(), files.end());

    std::string blob;
    std::ostringstream table;
    table << "#include \"asset_table.hpp\"\n\nextern \"C\" const unsigned char norv_assets_blob[];\n\n"
          << "namespace norv {\n\nconst AssetTable& packed_assets() {\n    static const AssetTable table{{\n";
    std::size_t html_pages = 0;
    for (const auto& file : files) {
        const std::string content = read_file(file);
        // Table keys start with a slash and use forward slashes on every platform: a/b.js becomes
        // /a/b.js.
        const std::string path = "/" + fs::relative(file, input).generic_string();
        // 11 is brotli's highest quality setting.
        const auto compressed = norv::brotli_compress(content, 11);
        std::vector<std::string> hashes;
        if (file.extension() == ".html") {
            ++html_pages;
            for (const auto& script : inline_scripts(content)) {
                // Each hash is written as a quoted 'sha256-<base64>' source expression over the
                // script text exactly as extracted.
                hashes.push_back("'sha256-" + norv::base64_encode(norv::sha256(script)) + "'");
            }
        }
        // An entry holds the path, the MIME type, a blob pointer with its offset and compressed
        // length, the uncompressed length, and the hashes. The offset is the blob's size before
        // this file is appended, so a first file of 100 compressed bytes sits at 0 and the next
        // one at 100.
        table << "        {" << cpp_string(path) << ", " << cpp_string(mime_for(file))
              << ", {norv_assets_blob + " << blob.size() << ", " << compressed.size() << "}, "
              << content.size() << ", {";
        for (const auto& hash : hashes) {
            // Each hash is followed by a trailing comma, which a braced list accepts, and a page
            // with no inline scripts gets an empty {}.
            table << cpp_string(hash) << ", ";
        }
        table << "}},\n";
        blob.append(reinterpret_cast<const char*>(compressed.data()), compressed.size());
    }
    table << "    }};\n    return table;\n}\n\n} // namespace norv\n";

    write_if_changed(output / "assets.bin", blob);
    write_if_changed(output / "assets_table.cpp", table.str());
    // The assembly pulls assets.bin into read-only data under norv_assets_blob, the name the table
    // declares extern "C". It aligns it to 16, follows it with one zero byte and marks the stack
    // non-executable.
    write_if_changed(
        output / "assets_blob.S",
        "    .section .rodata\n    .global norv_assets_blob\n    .type norv_assets_blob, @object\n"
        "    .balign 16\nnorv_assets_blob:\n    .incbin \"" +
            (output / "assets.bin").string() +
            "\"\n    .byte 0\n    .section .note.GNU-stack,\"\",@progbits\n");
    std::cout << "packed " << files.size() << " files (" << html_pages << " HTML pages), " << blob.size()
              << " bytes compressed\n";
    return 0;
}
