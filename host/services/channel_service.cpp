// The filter and formula services over their tables of settings.
#include "host/services/channel_service.h"

#include "host/services/unit_values.h"
#include "platform/files/numbers.h"

#include <algorithm>
#include <array>
#include <numeric>

namespace tv::services {
namespace {

using Setting = ChannelUnitService::Setting;

// By setting number, as the filter component sends them with event 155.
const std::array<Setting, 9> kFilterSettings = {{
    {9, QStringLiteral("Filter")},  // name of the filtered channel
    {0, std::int32_t{0}},           // channel
    {1, std::int32_t{0}},           // filter type
    {2, false},                     // high-pass on
    {3, 1.0f},                      // high-pass cutoff
    {4, false},                     // low-pass on
    {5, 1.0f},                      // low-pass cutoff
    {6, false},                     // envelope on
    {7, 1.0f},                      // integration time
}};

// By setting number, as the formula-channel component sends them with event 160.
const std::array<Setting, 7> kFormulaSettings = {{
    {0, QStringLiteral("Канал")},  // channel name
    {1, QStringLiteral("мВ")},     // unit of measure
    {2, 1000.0f},                  // maximum level
    {3, 0.001f},                   // reference
    {4, QStringLiteral("0")},      // the channel's expression
    {5, 0.001f},                   // minimum level
    {6, 100.0f},                   // frequency
}};

const QString kFormulaLost = QStringLiteral("Потеряна связь с юнитом Formula");

}  // namespace

// settings_ is only a view of one of the two constant tables, which outlive every service. The
// kind picks the table and the program name together.
ChannelUnitService::ChannelUnitService(Kind kind, CDUnit& unit, NoticeWriter notice)
    : kind_(kind),
      unit_(unit),
      notice_(std::move(notice)),
      program_(kind == Kind::Filter ? QStringLiteral("Filter") : QStringLiteral("Formula")),
      settings_(kind == Kind::Filter ? std::span<const Setting>(kFilterSettings)
                                     : std::span<const Setting>(kFormulaSettings)) {
    // Starts as the table rows 0, 1, 2 and so on, then is sorted by unit parameter. In the filter
    // table row 0 has offset 9, so the order becomes 1 to 8 and then 0; the formula table keeps
    // its order.
    parameterOrder_.resize(settings_.size());
    std::iota(parameterOrder_.begin(), parameterOrder_.end(), 0);
    std::ranges::sort(parameterOrder_, {}, [this](int s) { return settings_[s].offset; });
}

const char* ChannelUnitService::ProgId(Kind kind) {
    return kind == Kind::Filter ? "JOV.Filter.1" : "JOV.FormulaChannel.1";
}

// Keeps the record list and the unit's parameters in step. A mode outside the enumeration matches
// no case and does nothing.
void ChannelUnitService::Register(WindowHandle window, int mode, int setting) {
    switch (static_cast<Mode>(mode)) {
        case Mode::Register: {
            // The count before the insertion tells whether this record is the first, which starts
            // the program, or a later one, which only raises the count in parameter 0.
            const std::size_t before = records_.size();
            Record record{window, {}};
            for (const Setting& s : settings_)
                record.values.push_back(s.initial);
            records_.push_back(std::move(record));
            // The record's own settings come from the component by its events.
            if (before == 0) {
                unit_.Start(program_);
                unit_.SetParam(0, 1.0);
                unit_.ShowUnitWindow(0);
            } else {
                unit_.SetParam(0, static_cast<double>(before + 1));
            }
            return;
        }
        case Mode::Unregister: {
            // Removing the last record stops the program instead of sending it a count of zero.
            if (records_.size() == 1 && records_.front().window == window) {
                unit_.Stop();
                records_.clear();
                return;
            }
            // Only the first record of the window is removed. For an unknown window the list stays
            // as it is, but the count and all records are still sent again.
            const auto found = std::ranges::find(records_, window, &Record::window);
            if (found != records_.end()) records_.erase(found);
            unit_.SetParam(0, static_cast<double>(records_.size()));
            // The records behind the removed one moved down by ten parameters.
            for (int k = 0; k < Count(); ++k)
                SendParams(k);
            return;
        }
        case Mode::SendSetting: {
            // With several records for one window, the first is the one sent.
            const auto found = std::ranges::find(records_, window, &Record::window);
            if (found == records_.end() || setting < 0 || setting >= static_cast<int>(settings_.size())) return;
            Write(static_cast<int>(found - records_.begin()), setting);
            return;
        }
    }
}

// Finds the parameter from the list position and the table offset: record 1 with offset 3 is
// written to 10 * (1 + 1) + 3 = 23. Callers must pass a valid record and setting, as neither is
// checked here.
void ChannelUnitService::Write(int k, int setting) {
    const int parameter = Base(k) + settings_[setting].offset;
    const Setting::Value& value = records_[k].values[setting];
    if (const auto* text = std::get_if<QString>(&value)) {
        unit_.SetParamText(parameter, *text, 0.0);
    } else {
        unit_.SetParam(parameter, ToDouble(value));
    }
}

void ChannelUnitService::SendParams(int k) {
    if (k < 0 || k >= Count()) return;
    for (int setting : parameterOrder_)
        Write(k, setting);
}

// Updates every record of the window, then sends the setting through Register, which writes it for
// the first of them.
void ChannelUnitService::OnSettingEvent(WindowHandle window, int setting, float value, const QString& text) {
    // Locked only for the formula kind and held until the return, so the sending at the end is
    // covered as well as the storing.
    std::unique_lock<std::mutex> lock(formulaLock_, std::defer_lock);
    if (kind_ == Kind::Formula) lock.lock();
    if (setting < 0 || setting >= static_cast<int>(settings_.size())) return;
    for (Record& record : records_) {
        if (record.window != window) continue;
        Setting::Value& stored = record.values[setting];
        // The type already stored, set from the table's default, decides how the event is read:
        // texts take `text` and ignore `value`, the other types do the reverse. The stored type
        // therefore never changes.
        std::visit(
            [&](auto& field) {
                using T = std::decay_t<decltype(field)>;
                if constexpr (std::is_same_v<T, QString>) {
                    field = text;
                } else if constexpr (std::is_same_v<T, float>) {
                    field = value;
                } else if constexpr (std::is_same_v<T, std::int32_t>) {
                    field = TruncateToInt32Saturated(value);
                } else {
                    field = value != 0;
                }
            },
            stored);
    }
    // For a window without a record nothing was stored, and this finds nothing to send.
    Register(window, static_cast<int>(Mode::SendSetting), setting);
}

// Brings a freshly started program to the full state: the count first, then the parameters of each
// record. Records must already be in the list.
void ChannelUnitService::StartWithAll() {
    unit_.Stop();
    unit_.Start(program_);
    unit_.SetParam(0, static_cast<double>(records_.size()));
    for (int k = 0; k < Count(); ++k)
        SendParams(k);
}

void ChannelUnitService::OnUnitLost() {
    // The filter unit has no handler of its events: a lost filter unit is not restarted.
    if (kind_ != Kind::Formula) return;
    // Reached for the formula kind only, and written even when no restart follows because the unit
    // has no window or the list is empty.
    if (notice_) notice_(kFormulaLost);
    if (unit_.HasWindow() && !records_.empty()) StartWithAll();
}

// The stop is sent even with an empty list. Emptying the list matters as much: Register starts the
// program only when it finds no records.
void ChannelUnitService::Close() {
    unit_.Stop();
    records_.clear();
}

}  // namespace tv::services
