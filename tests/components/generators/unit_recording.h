// A unit program of the suite with every parameter write recorded on its way in, and whether its window was shown:
// the fixture registers it under the program's own name, so a component drives the real program and its simulated
// device while the test sees the writes in order.
#pragma once

#include "tests/support/rig.h"

#include "platform/automation/prop_exchange.h"
#include "suite/server/server.h"
#include "suite/units/frame/unit_registry.h"
#include "suite/units/programs/programs.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

namespace unit_recording {

using Write = std::pair<std::int32_t, double>;
using Writes = std::vector<Write>;

struct Recording {
    Writes writes;
    std::vector<bool> shown;
};
inline Recording* recording = nullptr;

template <class Program>
class Recorded final : public Program {
    void OnParameter(std::int32_t index) override {
        if (recording != nullptr) recording->writes.emplace_back(index, this->Parameters().Value(index));
        Program::OnParameter(index);
    }
    void OnShowWindow(bool show) override {
        if (recording != nullptr) recording->shown.push_back(show);
    }
};

// Registers the recorded programs (one or more) under their names for the test's duration.
template <class... Programs>
class UnitTest : public ::testing::Test {
protected:
    template <class... Names>
    explicit UnitTest(Names... names) : names_{QString::fromLatin1(names)...} {}

    void SetUp() override {
        recording = &record_;
        tv::server::Server::Instance().Reset();
        tv::units::LoadSuitePrograms();
        std::size_t i = 0;
        (tv::units::UnitRegistry::Register(names_[i++], [] { return std::make_unique<Recorded<Programs>>(); }), ...);
    }
    void TearDown() override {
        // The real programs come back under their names for the tests that follow.
        std::size_t i = 0;
        (tv::units::UnitRegistry::Register(names_[i++], [] { return std::make_unique<Programs>(); }), ...);
        recording = nullptr;
    }

    rig::Instance& Make(const char* progId) {
        QString error;
        rig::Instance* instance = rig_.Create(QString::fromUtf8(progId), false, &error);
        if (instance == nullptr) ADD_FAILURE() << progId << ": " << error.toStdString();
        return *instance;
    }
    void Run(bool run = true) {
        rig_.Run(run);
        tv::units::WaitForIdle();
        rig_.Wait(0);
    }
    Writes Take() { return std::exchange(record_.writes, {}); }
    // Saving and opening, as a project keeps a component.
    static tv::PropertyStream Saved(rig::Instance& c) {
        tv::PropertyStream stream;
        c.Scheme().Save(stream);
        return stream;
    }
    rig::Instance& Opened(const char* progId, const tv::PropertyStream& stream) {
        rig::Instance& c = Make(progId);
        c.Scheme().Load(stream);
        return c;
    }

    Recording record_;
    std::vector<QString> names_;
    rig::Rig rig_;
};

}  // namespace unit_recording
