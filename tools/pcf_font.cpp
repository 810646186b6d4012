/*
 * Unpacks a font file into memory, finds its tables through the directory at the front, and
 * expands each encoded glyph to one byte per pixel. PcfFont::load drives the work: the metrics and
 * bitmap tables are read first, then the encodings grid ties character codes to indexes into both.
 * Table fields pass through one Reader whose failure flag stays set, so load can read a run of
 * fields and test once. Glyphs end up in a map that glyph() searches.
 */
#include "tools/pcf_font.h"

#include <zlib.h>

#include <cstring>

namespace {

// Table types and format bits of the compiled font format.
constexpr uint32_t kAccelerators = 1u << 1;
constexpr uint32_t kMetrics = 1u << 2;
constexpr uint32_t kBitmaps = 1u << 3;
constexpr uint32_t kEncodings = 1u << 5;
constexpr uint32_t kBdfAccelerators = 1u << 8;
constexpr uint32_t kCompressedMetrics = 0x100;
constexpr uint32_t kFormatMask = 0xffffff00;
constexpr uint32_t kMostSignificantByteFirst = 1u << 2;
constexpr uint32_t kMostSignificantBitFirst = 1u << 3;

// zlib passes a file without a gzip header through unchanged, so plain .pcf files load by the same
// path.
bool readGzipFile(const std::string& path, std::vector<uint8_t>& bytes) {
    gzFile file = gzopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    uint8_t chunk[65536];
    int n = 0;
    while ((n = gzread(file, chunk, sizeof chunk)) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    // gzread returns 0 at the end of the data and -1 on an error; both end the loop, and only the
    // first counts as success.
    const bool ok = n == 0;
    gzclose(file);
    return ok;
}

// Bounds-checked reads; any read past the end marks the reader as failed and yields 0.
class Reader {
  public:
    explicit Reader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}

    bool failed() const { return failed_; }
    void seek(size_t offset) { pos_ = offset; }
    size_t position() const { return pos_; }

    uint32_t u32le() { return get(4, false); }
    uint32_t u32(uint32_t format) { return get(4, (format & kMostSignificantByteFirst) != 0); }
    uint16_t u16(uint32_t format) {
        return static_cast<uint16_t>(get(2, (format & kMostSignificantByteFirst) != 0));
    }
    int16_t s16(uint32_t format) { return static_cast<int16_t>(u16(format)); }
    int32_t s32(uint32_t format) { return static_cast<int32_t>(u32(format)); }
    uint8_t u8() { return static_cast<uint8_t>(get(1, false)); }

  private:
    // Assembles n bytes in the requested order: 01 02 gives 0x0102 big-endian and 0x0201
    // little-endian. A failed read leaves the position where it was.
    uint32_t get(size_t n, bool bigEndian) {
        if (pos_ + n > bytes_.size()) {
            failed_ = true;
            return 0;
        }
        uint32_t v = 0;
        for (size_t i = 0; i < n; ++i) {
            const uint32_t b = bytes_[pos_ + i];
            v |= bigEndian ? b << (8 * (n - 1 - i)) : b << (8 * i);
        }
        pos_ += n;
        return v;
    }

    // Held by reference, so the byte vector must outlive the reader.
    const std::vector<uint8_t>& bytes_;
    size_t pos_ = 0;
    bool failed_ = false;
};

struct TableEntry {
    uint32_t type = 0;
    uint32_t format = 0;
    uint32_t offset = 0;
};

struct Metric {
    int leftBearing, rightBearing, width, ascent, descent;
};

// The first entry of the type wins, and `found` is left untouched when there is none.
bool findTable(const std::vector<TableEntry>& tables, uint32_t type, TableEntry& found) {
    for (const TableEntry& t : tables) {
        if (t.type == type) {
            found = t;
            return true;
        }
    }
    return false;
}

// Handles both layouts of the metrics table. The compressed one has a 16-bit count and one byte
// per value; the other has a 32-bit count and 16-bit values plus an attributes word. Testing
// failed() in the loops stops a count larger than the file can hold.
std::vector<Metric> readMetrics(Reader& in, const TableEntry& table) {
    in.seek(table.offset);
    const uint32_t format = in.u32le();
    std::vector<Metric> metrics;
    if ((format & kFormatMask) == kCompressedMetrics) {
        const int count = in.u16(format);
        for (int i = 0; i < count && !in.failed(); ++i) {
            Metric m{};
            // Compressed values are stored with 0x80 added, so 0x88 means 8 and 0x7e means -2.
            m.leftBearing = in.u8() - 0x80;
            m.rightBearing = in.u8() - 0x80;
            m.width = in.u8() - 0x80;
            m.ascent = in.u8() - 0x80;
            m.descent = in.u8() - 0x80;
            metrics.push_back(m);
        }
    } else {
        const int32_t count = in.s32(format);
        for (int32_t i = 0; i < count && !in.failed(); ++i) {
            Metric m{};
            m.leftBearing = in.s16(format);
            m.rightBearing = in.s16(format);
            m.width = in.s16(format);
            m.ascent = in.s16(format);
            m.descent = in.s16(format);
            in.u16(format); // attributes
            metrics.push_back(m);
        }
    }
    return metrics;
}

} // namespace

bool PcfFont::load(const std::string& path, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!readGzipFile(path, bytes)) {
        error = "cannot read " + path;
        return false;
    }
    Reader in(bytes);
    // Eight bytes cover the signature and the table count, and the size test must come first so
    // that memcmp stays inside the buffer.
    if (bytes.size() < 8 || std::memcmp(bytes.data(), "\1fcp", 4) != 0) {
        error = path + " is not a compiled X11 font";
        return false;
    }
    in.seek(4);
    const uint32_t tableCount = in.u32le();
    std::vector<TableEntry> tables;
    for (uint32_t i = 0; i < tableCount && !in.failed(); ++i) {
        TableEntry t;
        t.type = in.u32le();
        t.format = in.u32le();
        in.u32le(); // size
        t.offset = in.u32le();
        tables.push_back(t);
    }
    TableEntry metricsTable, bitmapsTable, encodingsTable, accelTable;
    if (!findTable(tables, kMetrics, metricsTable) || !findTable(tables, kBitmaps, bitmapsTable) ||
        !findTable(tables, kEncodings, encodingsTable)) {
        error = path + " lacks metrics, bitmaps or encodings";
        return false;
    }
    // The BDF accelerators are preferred and the plain ones are the fallback. A font with neither
    // still loads, with its ascent and descent left as they were.
    if (findTable(tables, kBdfAccelerators, accelTable) ||
        findTable(tables, kAccelerators, accelTable)) {
        in.seek(accelTable.offset);
        // Each table opens with its own format word, always little-endian; that word then decides
        // the byte order of the fields after it.
        const uint32_t format = in.u32le();
        in.seek(accelTable.offset + 4 + 8); // eight one-byte flags
        fontAscent_ = in.s32(format);
        fontDescent_ = in.s32(format);
    }

    const std::vector<Metric> metrics = readMetrics(in, metricsTable);

    in.seek(bitmapsTable.offset);
    const uint32_t bitmapFormat = in.u32le();
    const int32_t glyphCount = in.s32(bitmapFormat);
    std::vector<uint32_t> offsets;
    for (int32_t i = 0; i < glyphCount && !in.failed(); ++i) {
        offsets.push_back(in.u32(bitmapFormat));
    }
    // These four values are not needed, but they must be consumed so that the position taken next
    // is the start of the glyph bits.
    for (int i = 0; i < 4; ++i) {
        in.u32(bitmapFormat); // bitmap sizes for each padding
    }
    const size_t bitmapData = in.position();
    // The low two format bits hold the row padding as a power of two: 2 means rows are padded to 4
    // bytes.
    const int rowPad = 1 << (bitmapFormat & 3);
    const int scanUnit = 1 << ((bitmapFormat >> 4) & 3);
    const bool msbBitFirst = (bitmapFormat & kMostSignificantBitFirst) != 0;
    const bool msbByteFirst = (bitmapFormat & kMostSignificantByteFirst) != 0;

    in.seek(encodingsTable.offset);
    const uint32_t encFormat = in.u32le();
    const int minByte2 = in.s16(encFormat);
    const int maxByte2 = in.s16(encFormat);
    const int minByte1 = in.s16(encFormat);
    const int maxByte1 = in.s16(encFormat);
    in.s16(encFormat); // default character
    // One test covers the reads so far. The counts must agree because a single glyph index is used
    // for both metrics and offsets below.
    if (in.failed() || metrics.size() != offsets.size()) {
        error = path + " is damaged";
        return false;
    }
    for (int byte1 = minByte1; byte1 <= maxByte1; ++byte1) {
        for (int byte2 = minByte2; byte2 <= maxByte2; ++byte2) {
            // The grid holds one index per cell, row by row, so the read must happen even for
            // cells that are then skipped. 0xffff marks a code without a glyph.
            const uint16_t index = in.u16(encFormat);
            if (index == 0xffff || index >= metrics.size()) {
                continue;
            }
            const Metric& m = metrics[index];
            PcfGlyph g;
            g.leftBearing = m.leftBearing;
            g.rightBearing = m.rightBearing;
            g.width = m.width;
            g.ascent = m.ascent;
            g.descent = m.descent;
            const int w = g.inkWidth();
            const int h = g.inkHeight();
            if (w <= 0 || h <= 0) {
                // A glyph with an empty box keeps its metrics, so its advance still works, but its
                // ink stays empty and pixel() must not be called on it. The key joins the two
                // bytes: 0x20 and 0xac give 0x20ac.
                glyphs_[static_cast<uint32_t>(byte1 << 8 | byte2)] = g;
                continue;
            }
            g.ink.assign(static_cast<size_t>(w) * h, 0);
            // Rounds the row up to whole padding units: 13 pixels with 4-byte padding give (13 +
            // 31) / 32 = 1 unit, or 4 bytes.
            const int rowBytes = ((w + rowPad * 8 - 1) / (rowPad * 8)) * rowPad;
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    int byteIndex = x / 8;
                    if (!msbByteFirst && scanUnit > 1) { // bytes swapped within each scan unit
                        const int unitStart = byteIndex / scanUnit * scanUnit;
                        byteIndex = unitStart + (scanUnit - 1 - (byteIndex - unitStart));
                    }
                    const size_t at =
                        bitmapData + offsets[index] + static_cast<size_t>(y) * rowBytes + byteIndex;
                    // Bitmap bytes are fetched directly and not through the reader, so they need
                    // their own bounds test against offsets taken from the file.
                    if (at >= bytes.size()) {
                        error = path + " is damaged";
                        return false;
                    }
                    // For x = 10 the pixel is in the row's second byte, at bit 5 when the most
                    // significant bit comes first and at bit 2 otherwise.
                    const int bit = msbBitFirst ? 7 - x % 8 : x % 8;
                    g.ink[static_cast<size_t>(y) * w + x] = (bytes[at] >> bit) & 1;
                }
            }
            glyphs_[static_cast<uint32_t>(byte1 << 8 | byte2)] = std::move(g);
        }
    }
    // Catches an encodings grid cut short: past the end the reader yields index 0, which would
    // otherwise map the remaining codes to the first glyph.
    if (in.failed() || glyphs_.empty()) {
        error = path + " has no glyphs";
        return false;
    }
    return true;
}

// The pointer refers to an entry inside the map, so it must not be used after the font is
// destroyed.
const PcfGlyph* PcfFont::glyph(uint32_t codePoint) const {
    const auto it = glyphs_.find(codePoint);
    return it == glyphs_.end() ? nullptr : &it->second;
}
