/*
 * Names snapshots by their UTC time and orders those names, writes the manifest JSON and reads it
 * back strictly, and applies the pure rules over manifests: file differences, the wiped-handheld
 * guard and the prune choice. A name is a fixed 18-character time with an optional "-n" sequence,
 * so the first 18 characters sort by time and the sequence breaks ties. Names that are not UTF-8
 * are written twice, as replaced text and as name_hex, and reading restores the bytes. Nothing
 * here touches the disk.
 */
#include "snapshot_manifest.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "handheld_list.h"

namespace core {

namespace {

constexpr char kManifestFormat[] = "tessalink-snapshot 1";
// "2026-12-13T112233Z": the date, 'T', six digits, 'Z'.
constexpr size_t kTimeLength = 18;
constexpr size_t kSha256Digits = 64;

bool AllDigits(const std::string &text, size_t from, size_t count)
{
    if (from + count > text.size())
        return false;
    return std::all_of(text.begin() + from, text.begin() + from + count, [](char c) { return c >= '0' && c <= '9'; });
}

// The sequence after the time, 1 when there is none.
unsigned long SequenceOf(const std::string &name)
{
    // Only used on names that IsSnapshotName accepts or that SnapshotName built: a longer name has
    // '-' at position 18 and digits after it, so a "-3" suffix gives 3.
    return name.size() > kTimeLength ? std::stoul(name.substr(kTimeLength + 1)) : 1;
}

bool IsSha256(const std::string &text)
{
    return text.size() == kSha256Digits &&
           std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Handheld names need not be UTF-8 (the handheld's code page is another),
// and JSON text must be.
bool IsUtf8(const std::string &text)
{
    // dump throws type_error on bytes that are not valid UTF-8, and that throw is the whole test.
    try {
        (void)nlohmann::json(text).dump();
        return true;
    } catch (const nlohmann::json::type_error &) {
        return false;
    }
}

std::string Hex(const std::string &bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (const unsigned char byte : bytes) {
        hex += digits[byte >> 4];
        hex += digits[byte & 0xF];
    }
    return hex;
}

bool FromHex(const std::string &hex, std::string &bytes)
{
    const auto value = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    };
    // Only lowercase digits are accepted, matching Hex; on any failure bytes keeps its old value,
    // since decoded is copied in only at the end.
    if (hex.size() % 2 != 0)
        return false;
    std::string decoded;
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int high = value(hex[i]), low = value(hex[i + 1]);
        if (high < 0 || low < 0)
            return false;
        decoded += static_cast<char>(high << 4 | low);
    }
    bytes = decoded;
    return true;
}

// A count or size: a whole number of zero or more (nlohmann would wrap a
// negative one around).
uint64_t Count(const nlohmann::json &value)
{
    // The JSON parser stores non-negative integers as unsigned, so this refuses negatives,
    // fractions and non-numbers; ParseManifest catches the thrown type_error as a field of the
    // wrong type.
    if (!value.is_number_unsigned())
        throw nlohmann::json::type_error::create(302, "no count", &value);
    return value.get<uint64_t>();
}

std::map<std::string, const SnapshotFile *> ByName(const std::vector<SnapshotFile> &files)
{
    std::map<std::string, const SnapshotFile *> byName;
    for (const SnapshotFile &file : files)
        byName[file.name] = &file;
    return byName;
}

}  // namespace

std::string SnapshotName(std::time_t made, int sequence)
{
    std::tm utc{};
    gmtime_r(&made, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H%M%SZ", &utc);
    // A sequence of 1 or less gives the bare time; 3 gives the time followed by "-3".
    return sequence <= 1 ? text : std::string(text) + "-" + std::to_string(sequence);
}

bool IsSnapshotName(const std::string &name)
{
    if (name.size() < kTimeLength || !AllDigits(name, 0, 4) || name[4] != '-' || !AllDigits(name, 5, 2) ||
        name[7] != '-' || !AllDigits(name, 8, 2) || name[10] != 'T' || !AllDigits(name, 11, 6) || name[17] != 'Z')
        return false;
    if (name.size() == kTimeLength)
        return true;
    // "-<n>", n from 2, no leading zero, small enough to count.
    return name[kTimeLength] == '-' && name.size() <= kTimeLength + 10 && name[kTimeLength + 1] != '0' &&
           AllDigits(name, kTimeLength + 1, name.size() - kTimeLength - 1) && SequenceOf(name) >= 2;
}

bool MadeBefore(const std::string &a, const std::string &b)
{
    // The time fields are fixed-width digits, so comparing the first 18 characters as text orders
    // names by time; equal times fall back to the sequence, where a bare name counts as 1.
    const int time = a.compare(0, kTimeLength, b, 0, kTimeLength);
    return time != 0 ? time < 0 : SequenceOf(a) < SequenceOf(b);
}

std::string NextSnapshotName(const std::string &newest, std::time_t made)
{
    const std::string name = SnapshotName(made);
    // A newest name at or after now's name (the same second, or a clock set back) keeps its time
    // and takes the next sequence: a bare newest name gives "-2".
    if (newest.empty() || MadeBefore(newest, name))
        return name;
    return newest.substr(0, kTimeLength) + "-" + std::to_string(SequenceOf(newest) + 1);
}

uint64_t Manifest::Bytes() const
{
    uint64_t bytes = 0;
    for (const SnapshotFile &file : files)
        bytes += file.size;
    return bytes;
}

const SnapshotFile *Manifest::Find(const std::string &file) const
{
    for (const SnapshotFile &candidate : files)
        if (candidate.name == file)
            return &candidate;
    return nullptr;
}

std::string ManifestText(const Manifest &manifest)
{
    nlohmann::ordered_json files = nlohmann::ordered_json::array();
    for (const SnapshotFile &file : manifest.files) {
        nlohmann::ordered_json entry = {{"name", file.name}, {"size", file.size}, {"sha256", file.sha256}};
        // Only names that are not valid UTF-8 get name_hex, so an ordinary entry carries just
        // name, size and sha256.
        if (!IsUtf8(file.name))
            entry["name_hex"] = Hex(file.name);
        files.push_back(std::move(entry));
    }
    const nlohmann::ordered_json json = {{"format", kManifestFormat}, {"name", manifest.name},
                                         {"made", manifest.made},     {"listed", manifest.listed},
                                         {"marked", manifest.marked}, {"mark", manifest.mark},
                                         {"files", files}};
    // A name that is no UTF-8 shows with replacement characters; its bytes are in name_hex.
    return json.dump(1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

std::string ParseManifest(const std::string &text, Manifest &manifest)
{
    const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object())
        return "the manifest is no JSON object";
    try {
        if (json.at("format").get<std::string>() != kManifestFormat)
            return "the manifest is of an unknown format";
        // Fields are read into a local manifest, which is moved into the caller's only after every
        // check has passed, so on any problem the caller's manifest is left unchanged.
        Manifest read;
        read.name = json.at("name").get<std::string>();
        read.made = json.at("made").get<std::string>();
        read.listed = Count(json.at("listed"));
        read.marked = json.at("marked").get<bool>();
        read.mark = json.at("mark").get<std::string>();
        std::set<std::string> seen;
        for (const nlohmann::json &entry : json.at("files")) {
            SnapshotFile file{entry.at("name").get<std::string>(), Count(entry.at("size")),
                              entry.at("sha256").get<std::string>()};
            // name_hex, when present, replaces the replaced-text name with the original bytes
            // before the name is checked, so the later duplicate test compares real bytes.
            if (entry.contains("name_hex") && !FromHex(entry.at("name_hex").get<std::string>(), file.name))
                return "the manifest's name_hex of \"" + file.name + "\" is no hexadecimal text";
            const std::string problem = LocalNameProblem(file.name);
            if (!problem.empty())
                return "the manifest lists " + problem;
            if (!IsSha256(file.sha256))
                return "the manifest's hash of \"" + file.name + "\" is no SHA-256";
            if (!seen.insert(file.name).second)
                return "the manifest lists \"" + file.name + "\" twice";
            read.files.push_back(std::move(file));
        }
        if (!IsSnapshotName(read.name))
            return "the manifest's snapshot name is not one of the tool's";
        manifest = std::move(read);
        return "";
    } catch (const nlohmann::json::exception &) {
        return "the manifest lacks a field or has one of the wrong type";
    }
}

SnapshotChanges CompareFiles(const std::vector<SnapshotFile> &before, const std::vector<SnapshotFile> &after)
{
    // Both sides are keyed by name, so the order of either list does not matter and each output
    // list comes out in byte order.
    const auto old = ByName(before), now = ByName(after);
    SnapshotChanges changes;
    for (const auto &[name, file] : now) {
        const auto match = old.find(name);
        // A name only in after is added; a shared name with a different size or hash is changed,
        // e.g. a file grown from 10 to 12 bytes.
        if (match == old.end())
            changes.added.push_back(name);
        else if (!(*match->second == *file))
            changes.changed.push_back(name);
    }
    for (const auto &[name, file] : old)
        if (now.count(name) == 0)
            changes.removed.push_back(name);
    return changes;
}

std::string GuardMark(size_t previousGood, size_t listed)
{
    // With no earlier good snapshot there is nothing to compare against, so nothing is marked.
    // With 10 files before, 5 listed passes (10 >= 10), while 4 gives 8 < 10 and is marked.
    if (previousGood == 0 || (listed > 0 && listed * 2 >= previousGood))
        return "";
    return "the handheld listed " + std::to_string(listed) + (listed == 1 ? " file" : " files") +
           ", the newest good snapshot has " + std::to_string(previousGood) +
           ": it looks wiped or swapped";
}

std::vector<std::string> PruneChoice(const std::vector<SnapshotInfo> &newestFirst, size_t keep)
{
    // A keep of 0 is treated as 1, so a prune always leaves at least one good snapshot.
    keep = std::max<size_t>(keep, 1);
    size_t good = 0, index = 0;
    // Walks newest first until the keep-th good snapshot and leaves index just past it; marked and
    // unreadable snapshots passed on the way stay.
    for (; index < newestFirst.size() && good < keep; ++index)
        if (newestFirst[index].Good())
            ++good;
    std::vector<std::string> chosen;
    if (good < keep)
        return chosen;
    // Good A, marked B, good C, unreadable D, good E with keep 2 stops after C and chooses only E:
    // D stays for a person to look at.
    for (; index < newestFirst.size(); ++index)
        if (newestFirst[index].problem.empty())
            chosen.push_back(newestFirst[index].name);
    return chosen;
}

}  // namespace core
