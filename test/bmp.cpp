/*
 * Builds BMP files in memory for the tests and decodes them again with separate code. The writer
 * works out the masks, palette size and pixel bytes first, then the header, extra masks and
 * palette, because the offset and size fields depend on the length of each part; it will also
 * write inconsistent files when the layout asks for them. The run-length helpers append codes to a
 * buffer that becomes the layout's pixels. The reader checks signature, header, size, depth and
 * offsets in that order, each check allowing the reads after it, and then decodes either
 * run-length data or plain rows.
 */
#include "bmp.h"

#include <algorithm>

namespace {

// Low byte first. Higher bits are dropped by the casts, which lets put32 pass its whole value for
// the lower half.
void put16(std::vector<uint8_t> &out, uint32_t v)
{
    out.push_back((uint8_t)v);
    out.push_back((uint8_t)(v >> 8));
}

void put32(std::vector<uint8_t> &out, uint32_t v)
{
    put16(out, v);
    put16(out, v >> 16);
}

// Position of the lowest set bit: 0x03e0 gives 5. The test on mask ends the loop for zero, which
// gives 0.
int low_bit(uint32_t mask)
{
    int n = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        n++;
    }
    return n;
}

int bit_count(uint32_t mask)
{
    int n = 0;
    for (; mask; mask >>= 1) {
        n += mask & 1;
    }
    return n;
}

// An 8-bit channel value stored in a mask's bits (its top bits kept).
uint32_t pack_channel(uint32_t value8, uint32_t mask)
{
    // For 255 and mask 0x7c00: 5 bits, 255 >> 3 is 31, and 31 << 10 fills the mask.
    int bits = bit_count(mask);
    return (value8 >> (8 - std::min(bits, 8))) << low_bit(mask) & mask;
}

// A channel of `bits` bits widened to 8 by repeating its bits, as image
// tools do.
uint32_t widen(uint32_t v, int bits)
{
    if (bits >= 8) {
        return v >> (bits - 8);
    }
    // Whole copies are appended until at least 8 bits are filled, then the surplus is shifted off:
    // 5-bit 22 becomes 726 in 10 bits, and 726 >> 2 is 181. bits must be above zero or the loop
    // would not end; decode_bmp refuses empty masks before it calls this.
    uint32_t out = 0;
    int filled = 0;
    for (; filled < 8; filled += bits) {
        out = out << bits | v;
    }
    return out >> (filled - 8);
}
}

uint32_t palette_colour(int i, int colours)
{
    (void)colours;
    // Red alone tells all 256 entries apart, since 67 is odd. Green goes below zero from i = 9,
    // where 255 - 261 is -6, and the & 255 brings it back to 250. Entry 0 is 0x14ff07.
    return (uint32_t)((i * 67 + 20) % 256) << 16 | (uint32_t)((255 - i * 29) & 255) << 8
        | (uint32_t)((i * 113 + 7) % 256);
}

uint32_t sheet_pattern(int x, int y, int bpp, int colours)
{
    if (bpp <= 8) {
        // The index moves on by 3 for each 8-pixel cell and by 1 for each row, with one more on
        // the cell's diagonal: (9, 1) with 16 colours gives 3 + 1 + 1 = 5. The remainder keeps it
        // inside the palette, so colours must not be zero.
        return (uint32_t)((x / 8 * 3 + y + (x % 8 == y % 8 ? 1 : 0)) % colours);
    }
    return (uint32_t)((x * 3 + y * 17) & 255) << 16 | (uint32_t)((x / 8 * 25 + y * 5) & 255) << 8
        | (uint32_t)((x * 7 + y * 11) & 255);
}

std::vector<uint8_t> make_bmp(const bmp_layout &s)
{
    int rows = s.height < 0 ? -s.height : s.height;
    // A negative count means the full palette, 16 entries at 4 bits. Zero is kept, and writes no
    // palette at all.
    int colours = s.bpp <= 8 ? (s.colours < 0 ? 1 << s.bpp : s.colours) : 0;
    std::vector<uint32_t> masks = s.masks;
    // These defaults only pack the pixels. The header code below reads s.masks, so masks the test
    // did not give are not written to the file.
    if (masks.empty()) {
        if (s.bpp == 16) {
            masks = { 0x7c00, 0x03e0, 0x001f };
        } else if (s.bpp == 32) {
            masks = { 0xff0000, 0x00ff00, 0x0000ff };
        }
    }

    std::vector<uint8_t> pixels = s.pixels;
    if (pixels.empty()) {
        for (int r = 0; r < rows; r++) {
            // Rows are made in file order, so with 12 bottom-up rows the first one made is y = 11.
            int y = s.height < 0 ? r : rows - 1 - r;    // from the top
            std::vector<uint8_t> row;
            uint32_t bits = 0;
            int filled = 0;
            for (int x = 0; x < s.width; x++) {
                // With no palette entries colours is 0, which the pattern could not divide by.
                uint32_t p = sheet_pattern(x, y, s.bpp, std::max(colours, 1));
                if (s.bpp <= 8) {
                    // The leftmost pixel ends up in the highest bits: 4-bit indices 3 and 5 make
                    // 0x35.
                    bits = bits << s.bpp | p;
                    filled += s.bpp;
                    if (filled == 8) {
                        row.push_back((uint8_t)bits);
                        bits = 0;
                        filled = 0;
                    }
                } else if (s.bpp == 24) {
                    row.push_back((uint8_t)p);
                    row.push_back((uint8_t)(p >> 8));
                    row.push_back((uint8_t)(p >> 16));
                } else {
                    uint32_t v = pack_channel(p >> 16 & 255, masks[0]) | pack_channel(p >> 8 & 255, masks[1])
                        | pack_channel(p & 255, masks[2]);
                    if (masks.size() > 3) {
                        // The fourth mask is set whole, so every pixel has full alpha.
                        v |= masks[3];
                    }
                    s.bpp == 16 ? put16(row, v) : put32(row, v);
                }
            }
            if (filled) {
                // A last byte that is only partly filled has its pixels moved to the high end:
                // three 1-bit pixels 101 become 0xa0.
                row.push_back((uint8_t)(bits << (8 - filled)));
            }
            while (s.padded && row.size() % 4) {
                row.push_back(0);
            }
            pixels.insert(pixels.end(), row.begin(), row.end());
        }
    }

    std::vector<uint8_t> info;
    // This short header has 16-bit sizes and no field for compression or colours used. The height
    // goes in without its sign.
    if (s.header == 12) {
        put32(info, 12);
        put16(info, (uint32_t)s.width);
        put16(info, (uint32_t)rows);
        put16(info, 1);
        put16(info, (uint32_t)s.bpp);
    } else {
        put32(info, s.header);
        put32(info, (uint32_t)s.width);
        // The sign is kept here, as it is what marks rows as top-down: -12 is stored as
        // 0xfffffff4.
        put32(info, (uint32_t)s.height);
        put16(info, 1);
        put16(info, (uint32_t)s.bpp);
        put32(info, s.compression);
        put32(info, (uint32_t)pixels.size());
        put32(info, 2835);
        put32(info, 2835);
        put32(info, (uint32_t)(s.claimed < 0 ? colours : s.claimed));
        put32(info, 0);
        // Longer headers hold the masks themselves, as many as fit: 52 bytes leave room for three
        // after the first 40, 56 for four.
        for (size_t i = 0; s.header > 40 && i < s.masks.size() && info.size() + 4 <= s.header; i++) {
            put32(info, s.masks[i]);
        }
        // Pads with zeros up to the size asked for. A size below 40 still leaves all 40 bytes in
        // place, with only the size field saying less.
        info.resize(std::max<size_t>(info.size(), s.header), 0);
    }
    std::vector<uint8_t> extra;     // masks after a 40-byte header
    if (s.header == 40 && s.compression == 3) {
        for (size_t i = 0; i < 3 && i < s.masks.size(); i++) {
            put32(extra, s.masks[i]);
        }
    }
    std::vector<uint8_t> palette;
    for (int i = 0; i < colours; i++) {
        uint32_t c = palette_colour(i, colours);
        palette.push_back((uint8_t)c);
        palette.push_back((uint8_t)(c >> 8));
        palette.push_back((uint8_t)(c >> 16));
        if (s.header != 12) {
            palette.push_back(0);
        }
    }

    // offset_change alters this field alone and moves no data. The default 24-bit sheet gets 14 +
    // 40 = 54.
    uint32_t offset = (uint32_t)(14 + info.size() + extra.size() + palette.size() + s.gap + s.offset_change);
    std::vector<uint8_t> file = { s.magic[0], s.magic[1] };
    // Counts the file before s.cut is taken off, so a cut file claims more bytes than it has.
    put32(file, (uint32_t)(14 + info.size() + extra.size() + palette.size() + s.gap + pixels.size()));
    put32(file, 0);
    put32(file, offset);
    file.insert(file.end(), info.begin(), info.end());
    file.insert(file.end(), extra.begin(), extra.end());
    file.insert(file.end(), palette.begin(), palette.end());
    file.insert(file.end(), (size_t)s.gap, 0);
    file.insert(file.end(), pixels.begin(), pixels.end());
    // The min keeps a cut longer than the file from wrapping round; the result is then empty.
    file.resize(file.size() - std::min<size_t>(file.size(), (size_t)s.cut));
    return file;
}

// A run needs a count from 1 to 255. Count 0 is the escape the functions below use, with the
// second byte choosing what it means.
void put_run(std::vector<uint8_t> &data, int count, int value)
{
    data.push_back((uint8_t)count);
    data.push_back((uint8_t)value);
}

void put_end_of_row(std::vector<uint8_t> &data)
{
    put_run(data, 0, 0);
}

void put_end_of_picture(std::vector<uint8_t> &data)
{
    put_run(data, 0, 1);
}

void put_move(std::vector<uint8_t> &data, int right, int up)
{
    put_run(data, 0, 2);
    put_run(data, right, up);
}

// Needs 3 to 255 indices, because after a zero byte the values 0, 1 and 2 mean row end, picture
// end and move.
void put_literal(std::vector<uint8_t> &data, const std::vector<int> &indices, int bpp)
{
    put_run(data, 0, (int)indices.size());
    size_t start = data.size();
    for (size_t i = 0; i < indices.size(); i++) {
        if (bpp == 8) {
            data.push_back((uint8_t)indices[i]);
        } else if (i % 2 == 0) {
            data.push_back((uint8_t)(indices[i] << 4));
        } else {
            data.back() |= (uint8_t)indices[i];
        }
    }
    // Literal data takes an even number of bytes: five 4-bit indices fill three, so one zero
    // follows. Only bytes added since start count, whatever data held before.
    if ((data.size() - start) % 2) {
        data.push_back(0);
    }
}

// On false, out may already be partly filled. channel_bits is only ever lowered here, so out
// should come in fresh.
bool decode_bmp(const uint8_t *d, size_t size, bmp_picture &out, std::string &why)
{
    auto fail = [&](const char *reason) {
        why = reason;
        return false;
    };
    // Neither reader checks bounds; the size tests before each use must cover the bytes read.
    auto u16 = [&](size_t at) { return (uint32_t)(d[at] | d[at + 1] << 8); };
    auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };

    if (size < 18 || d[0] != 'B' || d[1] != 'M') {
        return fail("no BMP signature");
    }
    uint32_t header = u32(14);
    bool os2 = header == 12;
    if (!os2 && header != 40 && header != 52 && header != 56 && header != 108 && header != 124) {
        return fail("a header size this reader does not know");
    }
    // Once this passes, the fixed fields can be read: the last one ends at byte 50 of at least 54,
    // or at 26 for the 12-byte header.
    if (size < 14 + (size_t)header) {
        return fail("the header is cut short");
    }
    // The cast through int32_t keeps a negative height negative, and 64 bits leave room to negate
    // even the lowest one.
    int64_t width = os2 ? (int64_t)u16(18) : (int64_t)(int32_t)u32(18);
    int64_t height = os2 ? (int64_t)u16(20) : (int64_t)(int32_t)u32(22);
    uint32_t bpp = os2 ? u16(24) : u16(28);
    uint32_t method = os2 ? 0 : u32(30);
    uint32_t used = os2 ? 0 : u32(46);
    uint32_t offset = u32(10);
    bool top_down = height < 0;
    int64_t rows = top_down ? -height : height;
    if (width <= 0 || rows == 0 || width > 4096 || rows > 4096) {
        return fail("a size this reader will not allocate");
    }

    std::vector<uint32_t> palette;
    uint32_t masks[3] = { 0, 0, 0 };
    size_t after_header = 14 + header;
    if (bpp == 1 || bpp == 4 || bpp == 8) {
        if (!(method == 0 || (method == 1 && bpp == 8) || (method == 2 && bpp == 4))) {
            return fail("a compression that does not go with the depth");
        }
        uint32_t count = used ? used : 1u << bpp;
        size_t entry = os2 ? 3 : 4;
        // The palette must end by the pixels' offset and the offset must lie in the file, which
        // together keep the entry reads below in bounds.
        if (count > 1u << bpp || after_header + count * entry > offset || offset > size) {
            return fail("a palette out of place");
        }
        for (uint32_t i = 0; i < count; i++) {
            const uint8_t *e = d + after_header + i * entry;
            palette.push_back((uint32_t)e[2] << 16 | e[1] << 8 | e[0]);
        }
    } else if (bpp == 16 || bpp == 32) {
        if (method == 3) {
            // 14 + 40 + 12 is 66. Longer headers hold their masks at the same byte 54, so one read
            // serves both.
            if (after_header < 66) {
                after_header = 66;      // the masks follow a 40-byte header
            }
            if (offset < after_header || size < 66) {
                return fail("masks out of place");
            }
            for (int i = 0; i < 3; i++) {
                masks[i] = u32(54 + 4 * i);
            }
        } else if (method == 0) {
            masks[0] = bpp == 16 ? 0x7c00 : 0xff0000;
            masks[1] = bpp == 16 ? 0x03e0 : 0x00ff00;
            masks[2] = bpp == 16 ? 0x001f : 0x0000ff;
        } else {
            return fail("a compression that does not go with the depth");
        }
        for (uint32_t m : masks) {
            // Shifted down, a single run of n bits equals 2^n - 1: 0x03e0 gives 31 with 5 bits and
            // passes, while 0x0500 gives 5 with 2 bits, not 3, and is refused.
            if (m == 0 || (m >> low_bit(m)) != (1u << bit_count(m)) - 1) {
                return fail("a mask that is not one run of bits");
            }
            out.channel_bits = std::min(out.channel_bits, bit_count(m));
        }
    } else if (bpp != 24 || method != 0) {
        return fail("a depth or compression this reader does not know");
    }
    if (offset < 14 + (size_t)header || offset > size) {
        return fail("pixels out of place");
    }

    out.width = (int)width;
    out.height = (int)rows;
    out.rgb.assign((size_t)(width * rows), 0);
    auto colour_of = [&](uint32_t index, uint32_t &rgb) {
        if (index >= palette.size()) {
            return false;
        }
        rgb = palette[index];
        return true;
    };

    if (method == 1 || method == 2) {
        if (top_down) {
            return fail("run-length rows top-down");
        }
        // Indices are gathered first and coloured afterwards. Pixels that a move or an early end
        // skips stay at index 0.
        std::vector<uint32_t> index((size_t)(width * rows), 0);    // bottom row first
        size_t at = offset;
        int64_t x = 0, y = 0;
        auto byte = [&](uint32_t &b) {
            if (at >= size) {
                return false;
            }
            b = d[at++];
            return true;
        };
        for (bool done = false; !done;) {
            uint32_t first, second;
            if (!byte(first) || !byte(second)) {
                return fail("run-length data without an end");
            }
            if (first > 0) {
                // y may equal rows after the last row's end, which is fine before an end of
                // picture but not before more pixels. Runs do not wrap into the next row.
                if (y >= rows || x + first > width) {
                    return fail("a run outside the picture");
                }
                for (uint32_t i = 0; i < first; i++) {
                    // At 4 bits the byte's two indices alternate, high half first: 0x35 with a
                    // count of 3 gives 3, 5, 3.
                    index[(size_t)(y * width + x++)] = bpp == 8 ? second : (i % 2 ? second & 15 : second >> 4);
                }
            } else if (second == 0) {
                if (y >= rows) {
                    return fail("a row end past the picture");
                }
                x = 0;
                y++;
            } else if (second == 1) {
                done = true;
            } else if (second == 2) {
                uint32_t right, up;
                if (!byte(right) || !byte(up)) {
                    return fail("run-length data without an end");
                }
                x += right;
                y += up;
                if (x > width || y >= rows) {
                    return fail("a move outside the picture");
                }
            } else {
                if (y >= rows || x + second > width) {
                    return fail("a run outside the picture");
                }
                size_t bytes = bpp == 8 ? second : (second + 1) / 2;
                // The pad byte must be there too: five 4-bit indices need 3 + 1 bytes. Checked
                // first, as the loop reads d directly and not through byte().
                if (at + bytes + bytes % 2 > size) {
                    return fail("run-length data without an end");
                }
                for (uint32_t i = 0; i < second; i++) {
                    uint32_t b = d[at + (bpp == 8 ? i : i / 2)];
                    index[(size_t)(y * width + x++)] = bpp == 8 ? b : (i % 2 ? b & 15 : b >> 4);
                }
                at += bytes + bytes % 2;
            }
        }
        for (int64_t r = 0; r < rows; r++) {
            for (int64_t c = 0; c < width; c++) {
                // The row is turned over here, since the picture is stored top row first.
                if (!colour_of(index[(size_t)(r * width + c)], out.rgb[(size_t)((rows - 1 - r) * width + c)])) {
                    return fail("an index past the palette");
                }
            }
        }
        return true;
    }

    // Rows are rounded up to whole 32-bit words: 10 pixels at 24 bits are 240 bits, so 8 words or
    // 32 bytes.
    size_t stride = (size_t)((width * bpp + 31) / 32 * 4);
    if (offset + stride * rows > size) {
        return fail("rows cut short");
    }
    for (int64_t r = 0; r < rows; r++) {
        const uint8_t *row = d + offset + stride * r;
        int64_t y = top_down ? r : rows - 1 - r;
        for (int64_t x = 0; x < width; x++) {
            uint32_t &px = out.rgb[(size_t)(y * width + x)];
            if (bpp <= 8) {
                uint32_t bit = (uint32_t)(x * bpp);
                // The leftmost pixel is in the high bits: at 4 bits, x = 0 shifts by 4 and x = 1
                // by 0.
                uint32_t v = row[bit / 8] >> (8 - bpp - bit % 8) & ((1u << bpp) - 1);
                if (!colour_of(v, px)) {
                    return fail("an index past the palette");
                }
            } else if (bpp == 24) {
                const uint8_t *p = row + x * 3;
                px = (uint32_t)p[2] << 16 | p[1] << 8 | p[0];
            } else {
                const uint8_t *p = row + x * (bpp / 8);
                uint32_t v = bpp == 16 ? (uint32_t)(p[0] | p[1] << 8)
                                       : (uint32_t)(p[0] | p[1] << 8 | p[2] << 16) | (uint32_t)p[3] << 24;
                px = 0;
                for (int i = 0; i < 3; i++) {
                    // Each channel is cut out, moved down to bit 0 and widened; taking the masks
                    // in order leaves red on top, as 0xRRGGBB.
                    px = px << 8 | widen((v & masks[i]) >> low_bit(masks[i]), bit_count(masks[i]));
                }
            }
        }
    }
    return true;
}
