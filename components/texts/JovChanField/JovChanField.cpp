// Channel list field: a text of channel names, each followed by ";", edited in a settings sheet and sent filtered by
// a part of the name and by the channels' unit. It has no face on the run screen; while running, a pulse opens the
// sheet.
#include "base/component.h"
#include "components/texts/JovChanField/chan_field_sheet.h"
#include "components/texts/common/list_text.h"

namespace {

const QString kSetStatus = QStringLiteral("setStatus");

}  // namespace

// The control keeps the full list in list_ and filters a copy at each send. Switching a filter off
// therefore brings back the pieces it had held back, at the next send.
class CJovChanFieldCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJovChanFieldCtrl>& m) {
        using C = CJovChanFieldCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "Channel", "Список каналов, каждое имя с \";\" в конце", &C::GetChannel, &C::SetChannel);
        m.Property(2, "SortName", "Отбор по части имени (не 0 - включён)", &C::GetSortName, &C::SetSortName);
        m.Property(3, "Name", "Часть имени канала для отбора", &C::GetName, &C::SetName);
        m.Property(4, "SortConversion", "Отбор по единице измерения (не 0 - включён)", &C::GetSortConversion,
                   &C::SetSortConversion);
        m.Property(5, "Conversion", "Единица измерения для отбора", &C::GetConversion, &C::SetConversion);
    }

    // A client of the measurement server from the start, so that the host pushes it the channel lists.
    CJovChanFieldCtrl() { EnableConnectToServer(); }

    QString GetChannel() const { return list_; }
    // Outside run mode the list is only stored; SetRunMode sends it when the run starts.
    void SetChannel(QString v) {
        list_ = std::move(v);
        if (RunFlag()) FilterAndSend();
        SetModifiedFlag();
    }
    std::int32_t GetSortName() const { return sortName_; }
    // Like the other filter setters this sends nothing: a new setting shows at the output only
    // with the next send, caused by a new list, an accepted sheet or the start of a run.
    void SetSortName(std::int32_t v) { Store(sortName_, v); }
    QString GetName() const { return namePart_; }
    void SetName(QString v) { Store(namePart_, std::move(v)); }
    std::int32_t GetSortConversion() const { return sortUnit_; }
    void SetSortConversion(std::int32_t v) { Store(sortUnit_, v); }
    QString GetConversion() const { return unit_; }
    void SetConversion(QString v) { Store(unit_, std::move(v)); }

private:
    enum Pin { kPulse = 1, kChannels };

    // Both arguments must have exactly the field's type, since T is deduced from each of them.
    template <class T>
    void Store(T& field, T value) {
        field = std::move(value);
        SetModifiedFlag();
    }

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Список каналов"));
        AddPin(jov::Input(kPulse, jov::PinType::IN_BOOL, "Импульс", "Корректировка списка каналов")
                   .Kind(jov::kind::kInteger)
                   .Flags(false, false));
        AddPin(
            jov::Output(kChannels, jov::PinType::OUT_POLYSIGNAL, "Каналы", "На выходе отсортированный список каналов")
                .Kind(jov::kind::kLabelledText)
                .Flags(true, true));
        AddPropertyManagerPin();
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        // The lower of the two versions decides which values are exchanged. At 0x10000 only the
        // list is, and the filter fields keep their member initialisers, which equal the defaults
        // passed below.
        const std::uint32_t version = std::min(LoadedVersion(), DefaultVersion());
        if (version >= 0x10000) px.Exchange(QStringLiteral("Список каналов для сортировки"), list_, QString());
        if (version >= 0x10001) {
            // The texts name the stored values, so a change of even one letter would part them
            // from screens already saved.
            px.Exchange(QStringLiteral("Разрешение сортировки по имени"), sortName_, 0);
            px.Exchange(QStringLiteral("Часть имени канала для сортировки"), namePart_, QStringLiteral("Сигнал"));
            px.Exchange(QStringLiteral("Разрешение сортировки по единице измерения"), sortUnit_, 0);
            px.Exchange(QStringLiteral("Елиница измерения канала для сортировки"), unit_, QStringLiteral("мВ"));
        }
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    tv::LResult WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) override {
        // Handled here in full and not passed to the base. Unlike the pulse, this way to the sheet
        // does not ask for run mode.
        if (message == jov::message::kOpenSettings) {
            ShowSheet();
            return 0;
        }
        return CJovBasicOle::WindowProc(message, wParam, lParam);
    }

    // A pulse opens the sheet, then tells its source to set its state back to 0.
    void RefreshData(const tv::Arrival& in) override {
        // Only a 1 opens the sheet; the 0 that follows the reset does not, so the reset cannot
        // open it again. The base gets every arrival, whether or not it was a pulse.
        if (in.pin == kPulse && RunFlag() && in.bits == 1) {
            ShowSheet();
            SendValue(kPulse, kSetStatus, 0, jov::kind::kInteger);
        }
        CJovBasicOle::RefreshData(in);
    }

    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        // Gives receivers the filtered list at the start of a run, before any edit; a stop sends
        // nothing.
        if (run) FilterAndSend();
    }

    // The sheet runs its own event loop, in which the control's window can be destroyed. The
    // handle is therefore copied to a local first and tested before any member is touched again.
    void ShowSheet() {
        const tv::WindowHandle self = Handle();
        // Called at each right click in the editor, so the menu offers the channels known at that
        // moment. The names are read only while the window exists.
        const auto names = [this, self] {
            QStringList list;
            if (!tv::IsWindow(self)) return list;
            for (const jov::ChannelRecord& c : ChannelLists().newChannels)
                list.push_back(c.name);
            return list;
        };
        const std::optional<QString> edited = jov::texts::EditChannelListText(list_, names, self);
        // No value means the sheet was cancelled and the list stays. An emptied text is a value,
        // so accepting it clears the list.
        if (!edited || !tv::IsWindow(self)) return;
        list_ = *edited;
        SetModifiedFlag();
        FilterAndSend();
    }

    // The pieces that hold the name part, then those whose channel has the unit; in their order, not sorted.
    QString Filtered() const {
        // With both filters off the text goes out exactly as it was entered, without being split
        // and joined.
        if (sortName_ == 0 && sortUnit_ == 0) return list_;
        QStringList pieces = jov::texts::TerminatedPieces(list_);
        // The comparison heeds case. With the part "Сигнал" the list "Сигнал 1;Шум;Сигнал 2;"
        // becomes "Сигнал 1;Сигнал 2;".
        if (sortName_ != 0) pieces.removeIf([&](const QString& p) { return !p.contains(namePart_); });
        if (sortUnit_ != 0) {
            const auto& channels = ChannelLists().newChannels;
            pieces.removeIf([&](const QString& p) {
                // The search runs from the back, so of several channels with one name the last
                // decides: with A in "мВ" and later A in "В", the unit "В" keeps A and "мВ" drops
                // it. A name that matches no channel is dropped too, so with an empty channel list
                // this filter sends no names.
                const auto last = std::find_if(channels.rbegin(), channels.rend(),
                                               [&](const jov::ChannelRecord& c) { return c.name == p; });
                return last == channels.rend() || last->unit != unit_;
            });
        }
        return jov::texts::JoinTerminated(pieces);
    }

    void FilterAndSend() { SendValue(kChannels, Filtered(), 0, jov::kind::kLabelledText); }

    QString list_;
    std::int32_t sortName_ = 0;
    QString namePart_ = QStringLiteral("Сигнал");
    std::int32_t sortUnit_ = 0;
    QString unit_ = QStringLiteral("мВ");
};

JOV_COMPONENT(CJovChanFieldCtrl, {.progId = "JOV.ChanField.1",
                                  .name = "Список каналов",
                                  .group = jov::Group::Text,
                                  .icon = "☰",
                                  .help = "Список имён каналов, отобранных по части имени и по единице измерения",
                                  .classId = "{161C033B-7EA8-4947-AD83-46190C0D1EA7}"})
