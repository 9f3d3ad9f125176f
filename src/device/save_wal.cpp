#include "device/save_wal.hpp"

#include <vector>

namespace raft::device::save_wal {

namespace {

// The layout of the log, from SQLite's file format: a 32-byte header, then frames of a
// 24-byte header and one page. Header words are big-endian; the checksums run over 32-bit
// words in the byte order the magic number names, each frame's continuing the last one's.
constexpr std::size_t headerBytes = 32;
constexpr std::size_t frameHeaderBytes = 24;
constexpr std::uint32_t magicLittle = 0x377f0682;
constexpr std::uint32_t magicBig = 0x377f0683;

std::uint32_t bigEndian(std::string_view bytes, std::size_t at) {
    const auto b = [&](std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i]));
    };
    return b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
}

std::uint32_t littleEndian(std::string_view bytes, std::size_t at) {
    const auto b = [&](std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i]));
    };
    return b(3) << 24 | b(2) << 16 | b(1) << 8 | b(0);
}

struct Checksum {
    std::uint32_t s0 = 0;
    std::uint32_t s1 = 0;
    bool operator==(const Checksum&) const = default;
};

// `size` is a multiple of 8, as every checksummed stretch of the log is.
Checksum add(Checksum sum, std::string_view bytes, std::size_t at, std::size_t size, bool big) {
    for (std::size_t i = at; i < at + size; i += 8) {
        const std::uint32_t x0 = big ? bigEndian(bytes, i) : littleEndian(bytes, i);
        const std::uint32_t x1 = big ? bigEndian(bytes, i + 4) : littleEndian(bytes, i + 4);
        sum.s0 += x0 + sum.s1;
        sum.s1 += x1 + sum.s0;
    }
    return sum;
}

struct Frame {
    std::uint32_t page;
    std::size_t at;  // where its page's bytes start
};

struct Walk {
    Scan scan;
    std::vector<Frame> committed;
};

Walk walk(std::string_view log) {
    Walk result;
    Scan& s = result.scan;
    if (log.size() < headerBytes) {
        return result;
    }
    const std::uint32_t magic = bigEndian(log, 0);
    if (magic != magicLittle && magic != magicBig) {
        return result;
    }
    const bool big = magic == magicBig;
    const std::uint32_t pageSize = bigEndian(log, 8);
    const bool powerOfTwo =
        pageSize >= 512 && pageSize <= 65536 && (pageSize & (pageSize - 1)) == 0;
    Checksum sum = add({}, log, 0, 24, big);
    if (!powerOfTwo || sum != Checksum{bigEndian(log, 24), bigEndian(log, 28)}) {
        return result;
    }
    s.hasHeader = true;
    s.pageSize = pageSize;
    const std::uint32_t salt1 = bigEndian(log, 16);
    const std::uint32_t salt2 = bigEndian(log, 20);
    const std::size_t frameBytes = frameHeaderBytes + pageSize;

    std::vector<Frame> uncommitted;
    bool damaged = false;
    for (std::size_t at = headerBytes; at + frameBytes <= log.size(); at += frameBytes) {
        const bool ours = bigEndian(log, at + 8) == salt1 && bigEndian(log, at + 12) == salt2;
        if (damaged) {
            s.framesAfterDamage += ours ? 1 : 0;
            continue;
        }
        Checksum next = add(sum, log, at, 8, big);
        next = add(next, log, at + frameHeaderBytes, pageSize, big);
        if (!ours || next != Checksum{bigEndian(log, at + 16), bigEndian(log, at + 20)}) {
            // Frames of an older generation past the end of this one are normal: SQLite
            // writes the log over from its start after a checkpoint.
            damaged = ours;
            if (!ours) {
                break;
            }
            continue;
        }
        sum = next;
        uncommitted.push_back(Frame{bigEndian(log, at), at + frameHeaderBytes});
        if (const std::uint32_t pages = bigEndian(log, at + 4); pages != 0) {
            s.committedPages = pages;
            s.committedFrames += uncommitted.size();
            result.committed.insert(result.committed.end(), uncommitted.begin(), uncommitted.end());
            uncommitted.clear();
        }
    }
    return result;
}

}  // namespace

Scan scan(std::string_view log) {
    return walk(log).scan;
}

std::optional<std::string> rebuild(std::string_view log) {
    const Walk w = walk(log);
    const std::uint32_t pages = w.scan.committedPages;
    if (pages == 0) {
        return std::nullopt;
    }
    const std::size_t pageSize = w.scan.pageSize;
    std::vector<const Frame*> latest(pages, nullptr);
    for (const Frame& frame : w.committed) {
        if (frame.page >= 1 && frame.page <= pages) {
            latest[frame.page - 1] = &frame;
        }
    }
    std::string database;
    database.reserve(pages * pageSize);
    for (const Frame* frame : latest) {
        if (frame == nullptr) {
            return std::nullopt;  // that page was only ever in the lost database file
        }
        database.append(log.substr(frame->at, pageSize));
    }
    return database;
}

}  // namespace raft::device::save_wal
