// Shared texts: the run-long table of member names (lock-free reads, compare-and-swap inserts,
// never freed) and a small per-thread cache of recent string values.
#include "TarnuCore/JSON/Texts.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <new>

namespace tarnu::json {

namespace {

// A header, then the name as UTF-16 (length + 1 units, NUL-terminated), then as bytes, all in
// one allocation. The bytes make the comparison with simdjson's text a memcmp.
struct Name {
    quint64 hash;
    quint32 length;
    const char16_t *units() const noexcept { return reinterpret_cast<const char16_t *>(this + 1); }
    char16_t *units() noexcept { return reinterpret_cast<char16_t *>(this + 1); }
    const char *bytes() const noexcept { return reinterpret_cast<const char *>(units() + length + 1); }
    char *bytes() noexcept { return reinterpret_cast<char *>(units() + length + 1); }
};

// Backend records use a few hundred distinct member names. The bounds keep hostile input (an
// object keyed by thousands of generated names) from growing the table: past them names are
// simply allocated per use. At most kMaxNames * kLongest units stay allocated for the run.
constexpr size_t kSlots = 8192;
constexpr quint32 kMaxNames = 4096;
constexpr size_t kLongest = 40;

std::atomic<const Name *> g_slots[kSlots];
std::atomic<quint32> g_count {0};

bool equals(const Name *name, quint64 hash, std::string_view bytes) noexcept
{
    return name->hash == hash && name->length == bytes.size()
        && std::memcmp(name->bytes(), bytes.data(), bytes.size()) == 0;
}

const Name *makeName(quint64 hash, std::string_view bytes)
{
    void *memory = ::operator new(sizeof(Name) + (bytes.size() + 1) * sizeof(char16_t) + bytes.size());
    auto *name = new (memory) Name {hash, quint32(bytes.size())};
    for (size_t i = 0; i < bytes.size(); ++i)
        name->units()[i] = char16_t(static_cast<unsigned char>(bytes[i]));
    name->units()[bytes.size()] = 0;
    std::memcpy(name->bytes(), bytes.data(), bytes.size());
    return name;
}

quint64 load64(const char *p) noexcept
{
    quint64 word;
    std::memcpy(&word, p, 8);
    return word;
}

quint64 load32(const char *p) noexcept
{
    quint32 word;
    std::memcpy(&word, p, 4);
    return word;
}

// Hashes the bytes a word at a time (short tails by overlapping loads, so every byte is read
// without a byte loop) and notes whether any byte has its high bit set (not ASCII).
quint64 hashBytes(std::string_view bytes, bool &ascii) noexcept
{
    constexpr quint64 kMultiplier = 0x9e3779b97f4a7c15ull;
    const char *p = bytes.data();
    const size_t n = bytes.size();
    quint64 hash = n * kMultiplier;
    quint64 high = 0;
    auto mix = [&](quint64 word) {
        high |= word;
        hash = (hash ^ word) * kMultiplier;
        hash ^= hash >> 29;
    };
    if (n >= 8) {
        size_t i = 0;
        for (; i + 8 <= n; i += 8)
            mix(load64(p + i));
        if (i < n)
            mix(load64(p + n - 8));
    } else if (n >= 4) {
        mix(load32(p) | load32(p + n - 4) << 32);
    } else if (n > 0) {
        mix(quint64(quint8(p[0])) | quint64(quint8(p[n / 2])) << 8 | quint64(quint8(p[n - 1])) << 16);
    }
    ascii = (high & 0x8080808080808080ull) == 0;
    return hash;
}

QString view(const Name *name)
{
    return QString::fromRawData(reinterpret_cast<const QChar *>(name->units()), qsizetype(name->length));
}

} // namespace

QString memberName(std::string_view bytes, bool &ascii)
{
    if (bytes.size() > kLongest) {
        ascii = false; // not looked at: the caller checks long names itself
        return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    }
    const quint64 hash = hashBytes(bytes, ascii);
    if (!ascii)
        return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));

    size_t slot = hash & (kSlots - 1);
    const Name *fresh = nullptr;
    for (size_t probes = 0; probes < kSlots; ++probes, slot = (slot + 1) & (kSlots - 1)) {
        const Name *name = g_slots[slot].load(std::memory_order_acquire);
        while (!name) {
            if (!fresh) {
                if (g_count.load(std::memory_order_relaxed) >= kMaxNames)
                    return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
                fresh = makeName(hash, bytes);
            }
            if (g_slots[slot].compare_exchange_strong(
                    name, fresh, std::memory_order_acq_rel, std::memory_order_acquire)) {
                g_count.fetch_add(1, std::memory_order_relaxed);
                return view(fresh);
            }
            // Another thread filled the slot first; `name` now holds its entry.
        }
        if (equals(name, hash, bytes)) {
            if (fresh)
                ::operator delete(const_cast<Name *>(fresh));
            return view(name);
        }
    }
    if (fresh)
        ::operator delete(const_cast<Name *>(fresh));
    return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
}

namespace {

// Direct-mapped: a slot holds one text, and the hash of the last text that missed it. A text
// is kept only when it comes by a second time, so texts seen once (ids, titles) never evict the
// repeated ones and never make the cache touch memory outside its own slots. Bounded:
// kValueSlots texts of at most kValueLongest bytes per thread.
constexpr size_t kValueSlots = 2048;
constexpr size_t kValueLongest = 64;

struct ValueSlot {
    quint64 hash = 0;
    quint64 missed = 0;
    QString text;
};

} // namespace

QString stringValue(std::string_view bytes)
{
    if (bytes.size() > kValueLongest)
        return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    bool ascii;
    const quint64 hash = hashBytes(bytes, ascii);
    if (!ascii)
        return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    thread_local std::unique_ptr<ValueSlot[]> recent(new ValueSlot[kValueSlots]);
    ValueSlot &slot = recent[hash & (kValueSlots - 1)];
    if (slot.hash == hash && sameLatin1(slot.text, bytes))
        return slot.text;
    QString text = QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
    if (slot.missed == hash) {
        slot.hash = hash;
        slot.text = text;
    } else {
        slot.missed = hash;
    }
    return text;
}

} // namespace tarnu::json
