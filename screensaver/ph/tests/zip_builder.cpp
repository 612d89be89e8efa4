/*
 * Assembles a ZIP archive in memory from the entries added, including ones whose headers
 * contradict their content. bytes() makes one pass, writing each local header and payload to the
 * output while collecting the matching directory records in a second string. The directory and the
 * end record follow last, because they need the final offsets and sizes.
 */
#include "screensaver/ph/tests/zip_builder.h"

#include <zlib.h>

#include <stdexcept>

namespace {

// ZIP stores numbers with the low byte first, independent of the machine: 0x0014 becomes 14 00.
// Higher bits are dropped.
void put16(std::string& out, uint32_t value)
{
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

// The low half goes first, so the signature 0x04034b50 comes out as 50 4b 03 04, which begins with
// "PK".
void put32(std::string& out, uint32_t value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

std::string deflateRaw(const std::string& input)
{
    z_stream z{};
    // Negative window bits ask zlib for a raw deflate stream. ZIP entries hold no zlib header or
    // trailer, so the usual form would be unreadable there.
    if (deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    // The bound is large enough for the worst case, so a single call with Z_FINISH can complete
    // the stream. The surplus is cut off afterwards.
    std::string out(deflateBound(&z, static_cast<uLong>(input.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    z.avail_in = static_cast<uInt>(input.size());
    z.next_out = reinterpret_cast<Bytef*>(&out[0]);
    z.avail_out = static_cast<uInt>(out.size());
    if (deflate(&z, Z_FINISH) != Z_STREAM_END)
        throw std::runtime_error("deflate");
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// The sizes as the headers state them: 32-bit fields, or all ones with the
// real values in a zip64 extra field.
struct StatedSizes {
    uint64_t compressed;
    uint64_t uncompressed;
    bool forceZip64;
    // 0xFFFFFFFF is itself the mark for "see the extra field", so a size of exactly that value
    // needs zip64 too.
    bool zip64() const { return forceZip64 || compressed >= 0xFFFFFFFFu || uncompressed >= 0xFFFFFFFFu; }
    // Both fields switch together, even if just one size is too large, which matches extra()
    // always writing both values.
    uint32_t field(uint64_t size) const { return zip64() ? 0xFFFFFFFFu : static_cast<uint32_t>(size); }
    std::string extra() const
    {
        std::string out;
        if (!zip64())
            return out;
        // Header ID 1 marks the zip64 field and 16 is the length of its two 64-bit values. The
        // uncompressed size comes first, the reverse of the order in the headers.
        put16(out, 0x0001);
        put16(out, 16);
        put32(out, static_cast<uint32_t>(uncompressed));
        put32(out, static_cast<uint32_t>(uncompressed >> 32));
        put32(out, static_cast<uint32_t>(compressed));
        put32(out, static_cast<uint32_t>(compressed >> 32));
        return out;
    }
};

} // namespace

// Entry fields not set here keep their defaults.
ZipBuilder& ZipBuilder::add(const std::string& name, const std::string& content, Method method)
{
    Entry entry;
    entry.name = name;
    entry.content = content;
    entry.method = method;
    return add(entry);
}

ZipBuilder& ZipBuilder::add(const Entry& entry)
{
    entries_.push_back(entry);
    return *this;
}

std::string ZipBuilder::bytes() const
{
    std::string out;
    std::string directory;
    for (const Entry& entry : entries_) {
        const std::string payload = entry.method == Deflated ? deflateRaw(entry.content) : entry.content;
        // The checksum covers the content before compression. Flipping some bits with a nonzero
        // mask guarantees a different value.
        uint32_t crc = static_cast<uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(entry.content.data()), static_cast<uInt>(entry.content.size())));
        if (entry.wrongChecksum)
            crc ^= 0x5A5A5A5Au;
        // Bit 0 declares the entry encrypted, but the payload stays as it is.
        const uint32_t flags = entry.markedEncrypted ? 1u : 0u;
        // Taken before the local header is written, since the directory must point at the header
        // and not at the data.
        const uint32_t offset = static_cast<uint32_t>(out.size());
        StatedSizes sizes{payload.size(), entry.content.size(), entry.zip64};
        // A claim changes only the headers, not the payload. Stored data has equal sizes on both
        // sides, so the claim goes into both; a deflated entry keeps its true compressed size, and
        // just the uncompressed one is altered.
        if (entry.claimedSize) {
            sizes.uncompressed = *entry.claimedSize;
            if (entry.method == Stored)
                sizes.compressed = *entry.claimedSize;
        }
        const std::string extra = sizes.extra();

        put32(out, 0x04034b50);
        put16(out, 20);
        put16(out, flags);
        put16(out, entry.method);
        // A constant time of 0 and date of 0x21, which is day 1 of month 1 in DOS form, keep the
        // archive the same from run to run.
        put16(out, 0);
        put16(out, 0x21);
        put32(out, crc);
        put32(out, sizes.field(sizes.compressed));
        put32(out, sizes.field(sizes.uncompressed));
        put16(out, static_cast<uint32_t>(entry.name.size()));
        put16(out, static_cast<uint32_t>(extra.size()));
        out += entry.name;
        out += extra;
        out += payload;

        // The directory repeats the values of the local header, so both places make the same claim
        // to a reader.
        put32(directory, 0x02014b50);
        put16(directory, 20);
        put16(directory, 20);
        put16(directory, flags);
        put16(directory, entry.method);
        put16(directory, 0);
        put16(directory, 0x21);
        put32(directory, crc);
        put32(directory, sizes.field(sizes.compressed));
        put32(directory, sizes.field(sizes.uncompressed));
        put16(directory, static_cast<uint32_t>(entry.name.size()));
        put16(directory, static_cast<uint32_t>(extra.size()));
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put32(directory, 0);
        // Offsets count from the start of the archive, and they always go in the 32-bit field,
        // even for zip64 entries.
        put32(directory, offset);
        directory += entry.name;
        directory += extra;
    }
    // Must be read before the directory is appended, as the end record needs the position where it
    // begins.
    const uint32_t directoryOffset = static_cast<uint32_t>(out.size());
    out += directory;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    // The count appears twice, for this disk and for the whole archive, which are the same in a
    // single-file archive.
    put16(out, static_cast<uint32_t>(entries_.size()));
    put16(out, static_cast<uint32_t>(entries_.size()));
    put32(out, static_cast<uint32_t>(directory.size()));
    put32(out, directoryOffset);
    put16(out, 0);
    return out;
}
