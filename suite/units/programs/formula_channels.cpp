// The formula channels: one channel of the program's own for each formula that the host's formula service writes.
// Parameter 0 is the number of formulas; formula k owns the parameters from 10 (k + 1): +0 the channel's name, +1
// its unit, +2 its maximum level, +3 its reference, +4 the formula, +5 its minimum level, +6 its sampling frequency.
// Sample n of a formula channel lies at n / frequency seconds of server time; a formula that reads channels is
// computed up to the newest sample that all of them have.
#include "suite/units/frame/unit_registry.h"
#include "suite/units/programs/formula_expression.h"
#include "suite/units/programs/program_log.h"
#include "suite/units/programs/published_channel.h"

#include <algorithm>
#include <cmath>
#include <list>
#include <memory>

namespace tv::units {
namespace {

enum Field : std::int32_t { kName = 0, kUnit, kMaxLevel, kReference, kFormula, kMinLevel, kFrequency };

constexpr std::int32_t kCount = 0;
constexpr std::int32_t FieldOf(int formula, Field field) {
    return 10 * (formula + 1) + field;
}

constexpr Clock::Ms kPeriod = 100;

// What makes a formula's channel; a change of any of these makes it anew.
struct Definition {
    QString name, unit;
    float maxLevel = 1000, minLevel = 0.001f, reference = 0.001f;
    double frequency = 100;
    bool operator==(const Definition&) const = default;
};

// A formula's definition as written so far; none until its channel has a name.
std::optional<Definition> DefinitionOf(const UnitParameters& p, int k) {
    if (!p.Has(FieldOf(k, kName)) || p.Text(FieldOf(k, kName)).isEmpty()) return std::nullopt;
    Definition d;
    d.name = p.Text(FieldOf(k, kName));
    d.unit = p.Has(FieldOf(k, kUnit)) ? p.Text(FieldOf(k, kUnit)) : QStringLiteral("мВ");
    d.maxLevel = static_cast<float>(p.Value(FieldOf(k, kMaxLevel), d.maxLevel));
    d.reference = static_cast<float>(p.Value(FieldOf(k, kReference), d.reference));
    d.minLevel = static_cast<float>(p.Value(FieldOf(k, kMinLevel), d.minLevel));
    d.frequency = p.Value(FieldOf(k, kFrequency), d.frequency);
    return d;
}

QString FormulaOf(const UnitParameters& p, int k) {
    return p.Has(FieldOf(k, kFormula)) ? p.Text(FieldOf(k, kFormula)) : QStringLiteral("0");
}

void LogFailure(const QString& text) {
    LogProgramFailure(QStringLiteral("Formula"), text);
}

// The position of the channel of that name: the same name first, else the same name in another letter case.
std::shared_ptr<server::Channel> ChannelNamed(server::Server& server, const QString& name) {
    std::shared_ptr<server::Channel> caseless;
    for (std::int32_t i = 0, n = server.ChannelCount(); i < n; ++i) {
        std::shared_ptr<server::Channel> c = server.ChannelAt(i);
        if (c == nullptr) continue;
        if (c->Spec().name == name) return c;
        if (caseless == nullptr && c->Spec().name.compare(name, Qt::CaseInsensitive) == 0) caseless = c;
    }
    return caseless;
}

class FormulaChannels final : public UnitProgram {
    void OnStarted() override { ComputeEvery(kPeriod); }

    // A formula or a frequency that cannot make a channel is told at once; its channel stays without samples.
    void OnParameter(std::int32_t index) override {
        if (index < FieldOf(0, kName)) return;
        const int k = index / 10 - 1;
        const auto field = static_cast<Field>(index % 10);
        const QString name = Parameters().Text(FieldOf(k, kName));
        if (field == kFormula) {
            FormulaExpression::Error error;
            const FormulaExpression formula = FormulaExpression::Parse(FormulaOf(Parameters(), k), &error);
            if (!formula.Valid()) {
                LogFailure(QStringLiteral("канал «%1»: ошибка в формуле у знака %2: %3")
                               .arg(name)
                               .arg(error.position + 1)
                               .arg(error.message));
            } else if (std::ranges::find(formula.Channels(), name) != formula.Channels().end()) {
                LogFailure(QStringLiteral("канал «%1»: формула не может читать свой же канал").arg(name));
            }
        } else if (field == kFrequency && !(Parameters().Value(index) > 0)) {
            LogFailure(QStringLiteral("канал «%1»: частота дискретизации должна быть больше 0, а не %2")
                           .arg(name, QString::number(Parameters().Value(index))));
        }
    }

    void Compute(const UnitParameters& p, UnitOutput&, std::stop_token stop) override {
        server::Server& server = server::Server::Instance();
        const int count = std::clamp(p.Integer(kCount), 0, 256);

        // Channels whose definition stays keep their samples, wherever their formula moved in the list.
        std::list<Channel> kept;
        std::vector<std::pair<int, Definition>> fresh;
        for (int k = 0; k < count; ++k) {
            std::optional<Definition> d = DefinitionOf(p, k);
            if (!d) continue;
            const auto same = std::ranges::find(channels_, *d, &Channel::definition);
            if (same != channels_.end()) {
                kept.splice(kept.end(), channels_, same);
                kept.back().formulaIndex = k;
            } else {
                fresh.emplace_back(k, std::move(*d));
            }
        }
        channels_ = std::move(kept);
        for (auto& [k, d] : fresh) {
            Channel& c = channels_.emplace_back();
            c.definition = std::move(d);
            c.formulaIndex = k;
            if (c.definition.frequency > 0)
                c.published.Create({c.definition.name, c.definition.unit, c.definition.frequency, c.definition.maxLevel,
                                    c.definition.minLevel, c.definition.reference},
                                   0.0);
        }

        const std::int64_t now = server.NowMs();
        for (Channel& c : channels_) {
            if (stop.stop_requested()) return;
            if (!c.published.Exists()) continue;
            const QString text = FormulaOf(p, c.formulaIndex);
            if (text != c.text || !c.parsed) {
                c.text = text;
                c.expression = FormulaExpression::Parse(text, nullptr);
                c.parsed = true;
            }
            if (!c.expression.Valid()) continue;
            Publish(server, c, now, stop);
        }
    }

    struct Channel {
        Definition definition;
        int formulaIndex = 0;
        PublishedChannel published;
        QString text;
        bool parsed = false;
        FormulaExpression expression;
    };

    // Up to the newest sample that the formula's channels all have, and never past the server's time.
    void Publish(server::Server& server, Channel& c, std::int64_t now, const std::stop_token& stop) {
        std::vector<std::shared_ptr<server::Channel>> inputs;
        double limit = static_cast<double>(now) / 1000.0;
        for (const QString& name : c.expression.Channels()) {
            std::shared_ptr<server::Channel> input = ChannelNamed(server, name);
            // A channel that is not there, or the formula's own, holds the formula's time.
            if (input == nullptr || input->Id() == c.published.Id()) return;
            limit = std::min(limit, input->Time(now));
            inputs.push_back(std::move(input));
        }
        values_.resize(inputs.size());
        c.published.PublishUntil(
            limit,
            [&](std::span<const double> times, std::span<float> out) {
                std::vector<std::span<const float>> views;
                for (std::size_t j = 0; j < inputs.size(); ++j) {
                    values_[j].resize(times.size());
                    const SampleStatus status = SampleChannel(*inputs[j], times, values_[j], now);
                    if (status != SampleStatus::Ok) return status;
                    views.emplace_back(values_[j]);
                }
                c.expression.Evaluate(times, views, out);
                return SampleStatus::Ok;
            },
            stop);
    }

    // The worker's own.
    std::list<Channel> channels_;
    std::vector<std::vector<float>> values_;
};

const ProgramRegistration<FormulaChannels> registration(QStringLiteral("Formula"));

}  // namespace
}  // namespace tv::units
