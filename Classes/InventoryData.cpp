// InventoryData: reads and checks "inventory.json".
#include "InventoryData.h"

#include "engine/base/Log.h"
#include "engine/storage/FileUtils.h"
#include "rapidjson/document.h"
#include "rapidjson/error/en.h"

using zen::formatString;

namespace {
// Turns the shop's JSON text into checked prices and board tuning. load fetches the text and parse
// reads each expected member through small helpers that log a problem and return an empty
// optional, so one bad member costs only its own entry. The getters then answer from fixed arrays
// and return empty for an unknown key, a number out of range or an entry that failed its check.
constexpr const char* kTag = "InventoryData";
// The position in this list is the pack's slot in packs_: parse fills by it and packIndex looks it
// up, so the length must stay equal to kPacks.
constexpr const char* kPackKeys[] = {"magnets5", "magnets10", "magnets15", "tezz5", "tezz10", "tezz15"};

// The document must be a JSON object, which parse checks first. The returned pointer refers into
// the document and is valid only while that lives.
const rapidjson::Value* member(const rapidjson::Value& doc, const std::string& file, const std::string& key) {
    auto it = doc.FindMember(key.c_str());
    if (it == doc.MemberEnd()) {
        ZLOG_ERROR(kTag, "%s: member \"%s\" is missing", file.c_str(), key.c_str());
        return nullptr;
    }
    return &it->value;
}

/// A 32-bit JSON integer (no fraction, no exponent).
std::optional<int> readInt(const rapidjson::Value& doc, const std::string& file, const std::string& key) {
    const rapidjson::Value* v = member(doc, file, key);
    if (!v) return std::nullopt;
    // Both 5.0 and 3000000000 are refused here: the first is not written as an integer, the second
    // does not fit in 32 bits.
    if (!v->IsInt()) {
        ZLOG_ERROR(kTag, "%s: member \"%s\" is not a 32-bit integer", file.c_str(), key.c_str());
        return std::nullopt;
    }
    return v->GetInt();
}

/// A price: a 32-bit integer that is not negative (a negative price would pay the buyer).
std::optional<int> readPrice(const rapidjson::Value& doc, const std::string& file, const std::string& key) {
    std::optional<int> price = readInt(doc, file, key);
    // An empty result was already logged by readInt, so only the negative case is reported here.
    // Zero passes as a valid price.
    if (price && *price < 0) {
        ZLOG_ERROR(kTag, "%s: member \"%s\" is a negative price", file.c_str(), key.c_str());
        return std::nullopt;
    }
    return price;
}

std::optional<float> readNumber(const rapidjson::Value& doc, const std::string& file, const std::string& key) {
    const rapidjson::Value* v = member(doc, file, key);
    if (!v) return std::nullopt;
    // Integers are accepted as well, so a factor written as 2 reads as 2.0.
    if (!v->IsNumber()) {
        ZLOG_ERROR(kTag, "%s: member \"%s\" is not a number", file.c_str(), key.c_str());
        return std::nullopt;
    }
    return static_cast<float>(v->GetDouble());
}

int packIndex(const std::string& key) {
    for (int i = 0; i < 6; ++i)
        if (key == kPackKeys[i]) return i;
    return -1;
}
}  // namespace

InventoryData InventoryData::load(const std::string& file) {
    auto& files = zen::FileUtils::instance();
    if (!files.isFileExist(file)) {
        ZLOG_ERROR(kTag, "%s is missing; nothing is for sale", file.c_str());
        // A default object has every entry empty, so each getter reports its item as unavailable.
        return InventoryData();
    }
    return parse(files.getStringFromFile(file), file);
}

InventoryData InventoryData::parse(const std::string& text, const std::string& file) {
    InventoryData data;
    rapidjson::Document doc;
    // Iterative: a deeply nested file cannot exhaust the stack.
    doc.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
    if (doc.HasParseError()) {
        ZLOG_ERROR(kTag, "%s: %s at offset %zu; nothing is for sale", file.c_str(),
                   rapidjson::GetParseError_En(doc.GetParseError()), doc.GetErrorOffset());
        return data;
    }
    // RapidJSON's FindMember may only be used on an object, so a top-level array or number has to
    // be turned away before the reads below.
    if (!doc.IsObject()) {
        ZLOG_ERROR(kTag, "%s: the top level is not an object; nothing is for sale", file.c_str());
        return data;
    }

    for (int i = 0; i < kPacks; ++i) data.packs_[i] = readPrice(doc, file, kPackKeys[i]);
    // The array has one slot more than there are balls; slot 0 stays empty so that n can be the
    // index directly. Boards work the same way.
    for (int n = 1; n <= kBalls; ++n) data.balls_[n] = readPrice(doc, file, formatString("Ball_%d", n));
    for (int n = 1; n <= kBoards; ++n) {
        data.boards_[n] = readPrice(doc, file, formatString("Board_%d", n));
        // Every member is read (and reported) even after one has failed.
        const auto rotation = readNumber(doc, file, formatString("Board_%d_RotationFactor", n));
        const auto initial = readInt(doc, file, formatString("Board_%d_InitialDistanceFactor", n));
        const auto maximum = readInt(doc, file, formatString("Board_%d_MaximumDistanceFactor", n));
        const auto increase = readNumber(doc, file, formatString("Board_%d_DistanceIncreaseFactor", n));
        const auto exhaust = readInt(doc, file, formatString("Board_%d_Exhuast_Distance", n));
        // Tuning is all or nothing: with four of the five members valid the slot stays empty, and
        // boardPrice then withholds the price too.
        if (rotation && initial && maximum && increase && exhaust)
            data.tuning_[n] = BoardTuning{*rotation, *initial, *maximum, *increase, *exhaust};
    }
    return data;
}

std::optional<int> InventoryData::packPrice(const std::string& packKey) const {
    const int i = packIndex(packKey);
    return i < 0 ? std::nullopt : packs_[i];
}

std::optional<int> InventoryData::ballPrice(int n) const {
    // The range check comes before the indexing, so 0 or 10 gives an empty result and does not
    // read outside the array.
    return (n >= 1 && n <= kBalls) ? balls_[n] : std::nullopt;
}

std::optional<int> InventoryData::boardPrice(int n) const {
    // A board with a valid price but incomplete tuning is reported as not for sale.
    if (n < 1 || n > kBoards || !tuning_[n]) return std::nullopt;
    return boards_[n];
}

std::optional<InventoryData::BoardTuning> InventoryData::boardTuning(int n) const {
    return (n >= 1 && n <= kBoards) ? tuning_[n] : std::nullopt;
}
