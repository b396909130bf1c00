// One pass of the circuit check per switch-on, on the program's worker.
#include "suite/units/programs/circuit_check.h"

#include "platform/files/paths.h"
#include "platform/files/text_files.h"
#include "suite/units/frame/unit_registry.h"
#include "suite/units/programs/cable_net.h"

#include <cstring>

namespace tv::units {
namespace {

const ProgramRegistration<CircuitCheckProgram> registration(QString::fromLatin1(CircuitCheckProgram::kName));

// Packs raw bytes into a float block, whose length is counted in 4-byte units: 6 bytes become (6 +
// 3) / 4 * 4 = 8, so count is 2. The floats are mere carriers here, and their numeric values mean
// nothing.
UnitResult FromBytes(std::int32_t kind, std::vector<std::uint8_t> bytes) {
    bytes.resize((bytes.size() + 3) / 4 * 4, 0);
    const auto count = static_cast<std::int32_t>(bytes.size() / 4);
    return UnitResult{BlockType::FloatArray, kind, count, std::move(bytes)};
}

}  // namespace

// A field is 16 code units of 2 bytes, 32 bytes or 8 floats, so the name at index i starts at
// float 8 * i. The buffer starts as zeros, which pads the short names.
UnitResult NameFields(std::int32_t kind, const QStringList& names) {
    constexpr std::size_t field = CircuitCheckProgram::kNameField * sizeof(char16_t);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(names.size()) * field, 0);
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString& name = names[i];
        // A name of 16 units or more fills its field and leaves no zero at the end, so a reader
        // has to stop at the field's width.
        const std::size_t units =
            std::min<std::size_t>(static_cast<std::size_t>(name.size()), CircuitCheckProgram::kNameField);
        std::memcpy(bytes.data() + static_cast<std::size_t>(i) * field, name.utf16(), units * sizeof(char16_t));
    }
    return FromBytes(kind, std::move(bytes));
}

UnitResult TextInFloats(std::int32_t kind, const QString& text) {
    // A longer text keeps 3999 units and gets an ellipsis as the 4000th, so the limit includes the
    // mark.
    const QString cut = text.size() > CircuitCheckProgram::kMaxMessage
                            ? text.left(CircuitCheckProgram::kMaxMessage - 1) + QChar(0x2026)
                            : text;
    // The one extra unit stays zero and is the closing NUL.
    std::vector<std::uint8_t> bytes((static_cast<std::size_t>(cut.size()) + 1) * sizeof(char16_t), 0);
    std::memcpy(bytes.data(), cut.utf16(), static_cast<std::size_t>(cut.size()) * sizeof(char16_t));
    return FromBytes(kind, std::move(bytes));
}

// The command is stored before the request, so that the worker finds it when it runs. There is one
// slot: a switch-off that arrives before the worker has taken the switch-on replaces it, and no
// pass is run.
void CircuitCheckProgram::OnParameter(std::int32_t index) {
    if (index == kSwitchOn) {
        command_.store(kStart);
        RequestCompute();
    } else if (index == kSwitchOff) {
        command_.store(kStop);
        RequestCompute();
    }
}

void CircuitCheckProgram::Compute(const UnitParameters& p, UnitOutput& out, std::stop_token stop) {
    // Taking the command also clears it, so one switch-on gives one pass, and a run without a new
    // command ends below without posting.
    const int command = command_.exchange(kNone);
    if (command == kStop) {
        out.Post(UnitResult::Value(kState, kOff));
        return;
    }
    if (command != kStart) return;
    out.Post(UnitResult::Value(kState, kChecking));
    // The message goes out before the state, so the reason is already posted when kFailed follows.
    const auto fail = [&](const QString& message) {
        out.Post(TextInFloats(kMessage, message));
        out.Post(UnitResult::Value(kState, kFailed));
    };

    const QString name = p.Text(kNetFile);
    if (name.trimmed().isEmpty()) return fail(QStringLiteral("Не задан файл цепей"));
    const QString path = MakeFullPath(name);
    const std::optional<QString> text = ReadTextFileUtf8(path);
    if (!text) return fail(QStringLiteral("Не удалось прочитать файл цепей «%1»").arg(path));
    const cable::NetReading reading = cable::ParseNet(*text);
    if (!reading.net) return fail(QStringLiteral("Файл цепей «%1»: %2").arg(path, reading.error));
    const cable::Net& net = *reading.net;

    const int type = p.Integer(kCheckType);
    cable::CheckSettings settings;
    // A type other than 0 and 1 is taken as continuity.
    settings.type = type == 0   ? cable::CheckType::Resistance
                    : type == 1 ? cable::CheckType::Insulation
                                : cable::CheckType::Continuity;
    // Exactly 0 selects 2.5 volts; another value, or a parameter that was not sent, gives 5.
    settings.volts = p.Value(kVoltage, 1) == 0 ? 2.5 : 5.0;
    settings.round = p.Value(kRound, 1) != 0;
    settings.profile = p.Text(kProfile).trimmed();
    const int device = p.Integer(kDevice);
    // The harness is a copy, so installing or removing one during a pass takes effect with the
    // next pass.
    const cable::Harness harness = cable::HarnessOf(device).value_or(cable::SoundCable(net));
    const cable::CheckReport report = cable::RunCheck(net, harness, settings, stop);
    // Tested before report.ok, because a stopped pass also gives a report that is not ok, and its
    // empty message would otherwise be posted as a failure.
    if (stop.stop_requested()) return;
    if (!report.ok) return fail(report.message);

    QStringList a, b;
    for (const cable::Circuit& c : net.circuits) {
        a << c.a;
        b << c.b;
    }
    std::vector<float> faulty;
    // Keeps the order of the circuits but not their positions: values 1, 9, 2 with the second one
    // faulty give just 9.
    for (std::size_t i = 0; i < report.values.size(); ++i)
        if (report.faulty[i]) faulty.push_back(report.values[i]);
    out.Post(NameFields(kNamesA, a));
    out.Post(NameFields(kNamesB, b));
    out.Post(UnitResult::Floats(kLow, report.low));
    out.Post(UnitResult::Floats(kHigh, report.high));
    out.Post(UnitResult::Floats(kValues, report.values));
    out.Post(UnitResult::Floats(kFaultyValues, faulty));
    out.Post(TextInFloats(kMessage, report.message));
    // The final state is posted last, after the blocks it sums up.
    out.Post(UnitResult::Value(kState, faulty.empty() ? kPassed : kFaultsFound));
}

}  // namespace tv::units
