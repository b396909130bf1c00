// Property exchange: a versioned, ordered stream of named values, not a map. Names may repeat or be empty, and a load
// reads the entries back in the order they were written. A reset exchange supplies the defaults of a new instance.
#pragma once

#include "platform/automation/variant.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace tv {

struct PropertyStream {
    struct Entry {
        QString name;
        Variant value;
    };
    std::vector<Entry> entries;
};

class PropExchange {
public:
    enum class Mode { Reset, Load, Save };

    static PropExchange ForReset() { return PropExchange(Mode::Reset, nullptr); }
    static PropExchange ForLoad(const PropertyStream& stream) {
        return PropExchange(Mode::Load, const_cast<PropertyStream*>(&stream));
    }
    static PropExchange ForSave(PropertyStream& stream) { return PropExchange(Mode::Save, &stream); }

    Mode GetMode() const { return mode_; }
    // Reset counts as loading: both fill the object.
    bool IsLoading() const { return mode_ != Mode::Save; }

    // Exchanges the version first in the stream. Loading reads it (a reset gives the default); saving writes the
    // default when converting, else the version that was loaded. Answers the version in use.
    std::uint32_t ExchangeVersion(std::uint32_t& loaded, std::uint32_t defaultVersion, bool convert);
    std::uint32_t Version() const { return version_; }

    // Each exchange reads the next entry (or the default past the end, on reset, or when it does not convert) or
    // writes one. Answers false when the default was used.
    bool Exchange(const QString& name, std::int32_t& value, std::int32_t defaultValue);
    bool Exchange(const QString& name, std::int16_t& value, std::int16_t defaultValue);
    bool Exchange(const QString& name, std::uint32_t& value, std::uint32_t defaultValue);
    bool Exchange(const QString& name, float& value, float defaultValue);
    bool Exchange(const QString& name, double& value, double defaultValue);
    bool Exchange(const QString& name, bool& value, bool defaultValue);
    bool Exchange(const QString& name, QString& value, const QString& defaultValue);
    // Without a default, a missing entry leaves the value as it is.
    bool Exchange(const QString& name, std::int32_t& value);
    bool Exchange(const QString& name, float& value);
    bool Exchange(const QString& name, double& value);
    bool Exchange(const QString& name, QString& value);
    // A block of bytes; a missing entry leaves it as it is.
    bool Exchange(const QString& name, Block& value);

private:
    PropExchange(Mode mode, PropertyStream* stream) : mode_(mode), stream_(stream) {}
    const Variant* Next();
    template <class V>
    bool Move(const QString& name, V& value, const V* defaultValue);

    Mode mode_;
    PropertyStream* stream_;
    std::size_t cursor_ = 0;
    std::uint32_t version_ = 0;
};

}  // namespace tv
