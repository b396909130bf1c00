// Unit programs with every parameter write recorded on its way in, and whether their window was shown, in the place
// of the suite's programs: either a real program wrapped (it still drives its simulated device) or a program that
// only records, and answers the generator unit's address writes with the output it plays. The fixtures register
// them under the programs' names for a test's duration, so a component drives them as it would the real ones while
// the test sees the writes in order.
#pragma once

#include "tests/support/rig.h"

#include "base/contract.h"
#include "platform/automation/prop_exchange.h"
#include "platform/window/questions.h"
#include "suite/server/server.h"
#include "suite/units/frame/unit_registry.h"
#include "suite/units/programs/programs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace unit_recording {

using Write = std::pair<std::int32_t, double>;
using Writes = std::vector<Write>;
// Event 151 as fired: (code, value).
using Codes = std::vector<std::pair<std::int32_t, float>>;

// Equal as the unit sees them: NaN matches NaN.
inline bool Same(const Writes& a, const Writes& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const Write& x, const Write& y) {
               return x.first == y.first && (x.second == y.second || (std::isnan(x.second) && std::isnan(y.second)));
           });
}
inline std::string Text(const Writes& w) {
    std::string s;
    for (const auto& [i, v] : w)
        s += "(" + std::to_string(i) + ", " + std::to_string(v) + ") ";
    return s;
}

struct Recording {
    Writes writes;
    // The text writes, as their index with the text beside it.
    std::vector<std::pair<std::int32_t, QString>> texts;
    std::vector<bool> shown;
    // With `answers`, a write of the generator address (125 or 126) is answered with this output number.
    bool answers = false;
    float answer = 0;
};
// The rig's instances outlive a test's recording: what comes after it is not recorded.
inline Recording* recording = nullptr;

inline void Record(const tv::units::UnitParameters& parameters, std::int32_t index) {
    if (recording == nullptr) return;
    recording->writes.emplace_back(index, parameters.Value(index));
    if (!parameters.Text(index).isEmpty()) recording->texts.emplace_back(index, parameters.Text(index));
}

// A real program, recorded.
template <class Program>
class Recorded final : public Program {
    void OnParameter(std::int32_t index) override {
        Record(this->Parameters(), index);
        Program::OnParameter(index);
    }
    void OnShowWindow(bool show) override {
        if (recording != nullptr) recording->shown.push_back(show);
    }
};

// A program that only records.
class RecordingUnit final : public tv::units::UnitProgram {
    void OnParameter(std::int32_t index) override {
        Record(Parameters(), index);
        if (recording != nullptr && recording->answers && (index == 125 || index == 126)) {
            answer_ = recording->answer;
            RequestCompute();
        }
    }
    void Compute(const tv::units::UnitParameters&, tv::units::UnitOutput& out, std::stop_token) override {
        out.Post(tv::units::UnitResult::Value(1, answer_.load()));
    }
    void OnShowWindow(bool show) override {
        if (recording != nullptr) recording->shown.push_back(show);
    }
    std::atomic<float> answer_ = 0;
};

// Puts a program in a unit's place, and the unit back (or none, where there was none) when it goes.
template <class Program>
class StandIn {
public:
    explicit StandIn(QString name) : name_(std::move(name)), real_(tv::units::UnitRegistry::Find(name_)) {
        tv::units::UnitRegistry::Register(name_, [] { return std::make_unique<Program>(); });
    }
    ~StandIn() {
        if (real_)
            tv::units::UnitRegistry::Register(name_, real_);
        else
            tv::units::UnitRegistry::Unregister(name_);
    }
    StandIn(const StandIn&) = delete;
    StandIn& operator=(const StandIn&) = delete;

private:
    QString name_;
    tv::units::UnitRegistry::Factory real_;
};

// Answers the pop-up menu with a fixed command, and keeps the items shown and where the menu opened.
struct PickItem final : tv::UnattendedQuestions {
    int PopupMenu(tv::WindowHandle, const std::vector<tv::MenuItem>& items, int x, int y) override {
        shown = items;
        at = {x, y};
        return answer;
    }
    std::vector<tv::MenuItem> shown;
    std::pair<int, int> at;
    int answer = 0;
};

// The rig with the suite's programs loaded, a fresh server and the recording; a derived fixture puts its programs
// in place.
class RecordingTest : public ::testing::Test {
protected:
    void SetUp() override {
        recording = &record_;
        tv::server::Server::Instance().Reset();
        tv::units::LoadSuitePrograms();
    }
    void TearDown() override {
        tv::Questions::Install(nullptr);
        recording = nullptr;
    }

    rig::Instance& Make(const char* progId) { return rig_.Make(QString::fromUtf8(progId)); }
    // Runs or stops, and lets the units' answers arrive.
    void Run(bool run = true) {
        rig_.Run(run);
        Settle();
    }
    void Settle() { rig_.Wait(0); }
    Writes Take() {
        record_.texts.clear();
        return std::exchange(record_.writes, {});
    }
    // Event 151 as fired so far.
    static Codes Remote(rig::Instance& c) {
        Codes codes;
        for (const rig::Event* e : c.EventsOf(jov::event::kChangeGenParam))
            codes.emplace_back(e->args[1].ToInt32().value_or(-1), e->args[2].ToFloat().value_or(-1));
        return codes;
    }
    // What the exchange alone keeps, saved and made into a new instance as the loader makes one from a stored
    // stream (a whole project goes through rig_.SaveAndOpen).
    static tv::PropertyStream Saved(rig::Instance& c) {
        tv::PropertyStream stream;
        c.Scheme().Save(stream);
        return stream;
    }
    rig::Instance& Opened(const char* progId, const tv::PropertyStream& stream) {
        return rig_.MakeFromExchange(QString::fromUtf8(progId), stream);
    }

    Recording record_;
    rig::Rig rig_;
};

// The real programs (one or more), recorded, under their names.
template <class... Programs>
class UnitTest : public RecordingTest {
protected:
    template <class... Names>
    explicit UnitTest(Names... names) : names_{QString::fromLatin1(names)...} {}

    void SetUp() override {
        RecordingTest::SetUp();
        std::size_t i = 0;
        (tv::units::UnitRegistry::Register(names_[i++], [] { return std::make_unique<Recorded<Programs>>(); }), ...);
    }
    void TearDown() override {
        // The real programs come back under their names for the tests that follow.
        std::size_t i = 0;
        (tv::units::UnitRegistry::Register(names_[i++], [] { return std::make_unique<Programs>(); }), ...);
        RecordingTest::TearDown();
    }

    std::vector<QString> names_;
};

// The recording program in the generator unit's place.
class GeneratorUnitTest : public RecordingTest {
protected:
    void SetUp() override {
        RecordingTest::SetUp();
        standIn_.emplace(QStringLiteral("Generator"));
    }
    void TearDown() override {
        standIn_.reset();
        RecordingTest::TearDown();
    }

    std::optional<StandIn<RecordingUnit>> standIn_;
};

}  // namespace unit_recording
