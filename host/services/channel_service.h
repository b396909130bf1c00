// The unit services of the filter and formula-channel components: each instance describes a virtual channel, and
// one outside unit program computes all of them. The host keeps the list of registered windows, numbers the unit
// parameters by list position (record k owns 10(k+1) to 10(k+1)+9, parameter 0 holds the count), starts and stops
// the program and forwards single settings. The two services are one implementation over a table of settings.
#pragma once

#include "platform/window/handle.h"
#include "suite/clients/unit.h"

#include <QString>

#include <functional>
#include <mutex>
#include <span>
#include <variant>
#include <vector>

namespace tv::services {

// What a service writes to the program's log: the notice of a lost unit.
using NoticeWriter = std::function<void(const QString&)>;

class ChannelUnitService {
public:
    enum class Kind { Filter, Formula };
    enum class Mode { Register = 0, Unregister = 1, SendSetting = 2 };

    // A setting of a record: its type, its unit parameter as an offset from the record's base, its default.
    struct Setting {
        using Value = std::variant<QString, float, std::int32_t, bool>;
        int offset;
        Value initial;
    };

    ChannelUnitService(Kind kind, CDUnit& unit, NoticeWriter notice = {});

    static const char* ProgId(Kind kind);
    const char* ProgId() const { return ProgId(kind_); }
    // The name under which the unit program is started.
    const QString& ProgramName() const { return program_; }

    // Mode 0 adds a record for the window, 1 removes it, 2 sends setting `setting` of its record; others do nothing.
    void Register(WindowHandle window, int mode, int setting = 0);
    // Writes every parameter of record k, in the order of the parameter numbers.
    void SendParams(int k);
    // Event 155 (filter) or 160 (formula): stores the setting in each record of the window, then sends it.
    void OnSettingEvent(WindowHandle window, int setting, float value, const QString& text);
    // The unit reported a lost link: the notice, then (formula only) the program started again with every record.
    void OnUnitLost();
    // The project closed: the program stops and the list is emptied, so that the next registration starts it again.
    void Close();

    int Count() const { return static_cast<int>(records_.size()); }
    // The stored value of a setting of record k.
    const Setting::Value& Value(int k, int setting) const { return records_[k].values[setting]; }
    std::span<const Setting> Settings() const { return settings_; }

private:
    struct Record {
        WindowHandle window;
        std::vector<Setting::Value> values;
    };
    static int Base(int k) { return 10 * (k + 1); }
    void Write(int k, int setting);
    void StartWithAll();

    Kind kind_;
    CDUnit& unit_;
    NoticeWriter notice_;
    QString program_;
    std::span<const Setting> settings_;
    std::vector<int> parameterOrder_;  // settings by their parameter number
    std::vector<Record> records_;
    // The formula's settings are taken under a lock of their own.
    std::mutex formulaLock_;
};

}  // namespace tv::services
