// The property exchange's reading and writing of named values in stream order, with its version entry.
#include "platform/automation/prop_exchange.h"

#include "platform/automation/members.h"

namespace tv {

namespace {
// The name only labels the entry. A load takes entries by position and does not compare names.
const QString kVersionName = QStringLiteral("_Version");
}

// Hands out the next entry's value and moves the cursor past it, or null on a reset, during a save
// or past the end. The pointer leads into the stream's vector, so adding entries would invalidate
// it.
const Variant* PropExchange::Next() {
    if (mode_ != Mode::Load || stream_ == nullptr || cursor_ >= stream_->entries.size()) return nullptr;
    return &stream_->entries[cursor_++].value;
}

// A save leaves loaded untouched, while a load or reset overwrites it. With a default of 3 and a
// loaded version of 2, a save writes 2. It writes 3 when convert is set or when loaded is 0, which
// counts as no version.
std::uint32_t PropExchange::ExchangeVersion(std::uint32_t& loaded, std::uint32_t defaultVersion, bool convert) {
    if (mode_ == Mode::Save) {
        version_ = convert || loaded == 0 ? defaultVersion : loaded;
        stream_->entries.push_back({kVersionName, Variant(version_)});
        return version_;
    }
    version_ = defaultVersion;
    if (const Variant* v = Next()) {
        if (auto number = v->ChangeType(VarType::UI4)) version_ = *number->Get<std::uint32_t>();
    }
    loaded = version_;
    return version_;
}

// Since a load ignores the name, calls must come in the same order and number as in the save that
// filled the stream.
template <class V>
bool PropExchange::Move(const QString& name, V& value, const V* defaultValue) {
    if (mode_ == Mode::Save) {
        stream_->entries.push_back({name, Variant(value)});
        return true;
    }
    if (const Variant* v = Next()) {
        // The entry is already consumed here, so a value that does not convert costs only itself
        // and the following exchanges stay aligned.
        if (auto read = detail::FromVariant<V>(*v)) {
            value = *read;
            return true;
        }
    }
    if (defaultValue != nullptr) value = *defaultValue;
    return false;
}

bool PropExchange::Exchange(const QString& n, std::int32_t& v, std::int32_t d) {
    return Move(n, v, &d);
}
bool PropExchange::Exchange(const QString& n, std::int16_t& v, std::int16_t d) {
    return Move(n, v, &d);
}
bool PropExchange::Exchange(const QString& n, std::uint32_t& v, std::uint32_t d) {
    return Move(n, v, &d);
}
bool PropExchange::Exchange(const QString& n, float& v, float d) {
    return Move(n, v, &d);
}
bool PropExchange::Exchange(const QString& n, double& v, double d) {
    return Move(n, v, &d);
}
bool PropExchange::Exchange(const QString& n, bool& v, bool d) {
    return Move(n, v, &d);
}
bool PropExchange::Exchange(const QString& n, QString& v, const QString& d) {
    return Move(n, v, &d);
}
// The overloads without a default name V explicitly, because it cannot be deduced from nullptr.
bool PropExchange::Exchange(const QString& n, std::int32_t& v) {
    return Move<std::int32_t>(n, v, nullptr);
}
bool PropExchange::Exchange(const QString& n, float& v) {
    return Move<float>(n, v, nullptr);
}
bool PropExchange::Exchange(const QString& n, double& v) {
    return Move<double>(n, v, nullptr);
}
bool PropExchange::Exchange(const QString& n, Block& v) {
    return Move<Block>(n, v, nullptr);
}
bool PropExchange::Exchange(const QString& n, QString& v) {
    return Move<QString>(n, v, nullptr);
}

}  // namespace tv
