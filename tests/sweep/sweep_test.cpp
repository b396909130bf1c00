// Every catalogued component takes hostile input on every pin and property, stopped and running, paints at any size
// and goes away while it runs, with the measurement server stand-in and the unit programs in place. The inputs are
// drawn from a seed: TALVANE_SWEEP_SEED repeats a round, TALVANE_SWEEP_ROUNDS makes it longer.
#include "tests/support/catalogue.h"
#include "tests/support/rig.h"
#include "tests/sweep/hostile.h"

#include "base/contract.h"
#include "platform/files/paths.h"
#include "platform/window/handle.h"
#include "suite/clients/ostrel.h"
#include "suite/server/server.h"
#include "suite/units/programs/programs.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

using Entry = rig::CatalogueEntry;
constexpr jov::PinType kManagerPin = jov::PinType::IN_MANAGE;

std::uint32_t EnvNumber(const char* name, std::uint32_t fallback) {
    bool ok = false;
    const std::uint32_t value = qEnvironmentVariable(name).toUInt(&ok);
    return ok ? value : fallback;
}

// With TALVANE_SWEEP_TRACE set, every input is printed before it is sent, so that a crash or a kill tells which.
void Step(const std::string& what) {
    static const bool trace = qEnvironmentVariableIsSet("TALVANE_SWEEP_TRACE");
    if (!trace) return;
    std::printf("[   STEP   ] %s\n", what.c_str());
    std::fflush(stdout);
}

bool IsInput(const rig::PublishedPin& pin) {
    return pin.type != kManagerPin && !jov::IsOutput(pin.type);
}

class Sweep : public testing::TestWithParam<Entry> {
protected:
    struct NoSite final : tv::ControlSite {
        void OnControlEvent(tv::Control&, tv::DispId, std::span<tv::Variant>) override {}
    };

    void SetUp() override {
        // The seed of each component differs, so that one base seed varies them all.
        seed_ = EnvNumber("TALVANE_SWEEP_SEED", 20261229) ^ static_cast<std::uint32_t>(qHash(entry().progId));
        rounds_ = std::max<std::uint32_t>(1, EnvNumber("TALVANE_SWEEP_ROUNDS", 1));
        std::printf("[   SEED   ] %s: component seed %u (base seed from TALVANE_SWEEP_SEED)\n",
                    qPrintable(entry().progId), seed_);
        std::fflush(stdout);  // a crash must not swallow it
        random_.seed(seed_);
        ASSERT_TRUE(folder_.isValid());
        previousFolder_ = QDir::currentPath();
        QDir::setCurrent(folder_.path());

        tv::server::Server::Instance().Reset();
        tv::units::LoadSuitePrograms();
        rig_.emplace();
        // A sheet that a component opens by itself (on a pulse, say) runs its own event loop: it is closed as a
        // user would press Esc, so that the sweep goes on.
        QObject::connect(&closer_, &QTimer::timeout, [] {
            if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        });
        closer_.start(20);
        ASSERT_TRUE(server_.Create(nullptr, &site_, 1700, {}, false));
        server_.Connect();
        rig_->SetGeneratorCount(2);
    }
    void TearDown() override {
        closer_.stop();
        rig_.reset();
        server_.Disconnect();
        server_.Destroy();
        QDir::setCurrent(previousFolder_);
    }

    const Entry& entry() const { return GetParam(); }
    std::string Trace() const {
        return entry().progId.toStdString() + ", seed " + std::to_string(seed_) +
               " (base seed: TALVANE_SWEEP_SEED, component seed xor qHash of the ProgID)";
    }

    rig::Instance* Make(bool withOperator) {
        QString error;
        rig::Instance* instance = rig_->Create(entry().progId, withOperator, &error);
        EXPECT_NE(instance, nullptr) << qPrintable(error);
        if (instance != nullptr) {
            KeepFilesInFolder(*instance);
            PushChannels(*instance);
        }
        return instance;
    }

    // A default file name from the root (a drive form such as "C:\\x.txt" is "/x.txt") would be written outside the
    // scratch folder: every such text property is moved into it, with its last part kept.
    void KeepFilesInFolder(rig::Instance& c) const {
        for (tv::Control* control : Controls(c)) {
            for (const tv::VarInfo& v : control->GetTypeInfo().Variables()) {
                if (v.readOnly || v.type != tv::VarType::BStr) continue;
                tv::Variant value;
                if (!tv::Succeeded(control->GetProperty(v.id, value))) continue;
                const std::optional<QString> text = value.ToText();
                if (!text || !tv::IsAbsolutePath(*text)) continue;
                const QString name = tv::NativePath(*text).section(u'/', -1);
                control->PutProperty(v.id, tv::Variant(tv::JoinPath(folder_.path(), name)));
            }
        }
    }

    // The server's channels, as the host pushes them to every instance.
    void PushChannels(rig::Instance& c) {
        for (tv::Control* control : Controls(c)) {
            control->Call(control->GetIdOfName(u"removeAllChannels").value_or(-1), {});
            const auto fill = control->GetIdOfName(u"fillChannels");
            for (std::int32_t i = 0; fill && i < server_.GetChannelCount(); ++i) {
                std::int32_t id = 0;
                server_.GetChannelId(i, id);
                control->Call(*fill, {id, server_.GetChannelName(i), server_.GetChannelUnit(i),
                                      server_.GetChannelFrequency(i), 0.1f, server_.GetChannelType(i)});
            }
            control->Call(control->GetIdOfName(u"applyChannels").value_or(-1), {});
        }
    }

    static std::vector<tv::Control*> Controls(rig::Instance& c) {
        std::vector<tv::Control*> controls;
        for (tv::Control* control : {c.Operator(), &c.Scheme()})
            if (control != nullptr && control->HasWindow()) controls.push_back(control);
        return controls;
    }

    // Every hostile input on every input pin, in a seeded order, and a resend request on every output.
    void PelterPins(rig::Instance& c) {
        std::vector<sweep::PinInput> inputs = sweep::PinInputs(random_, true);
        if (server_.GetChannelCount() > 0) {
            std::int32_t id = 0;
            server_.GetChannelId(0, id);
            for (auto& input : sweep::ChannelInputs(id, server_.GetChannelName(0)))
                inputs.push_back(std::move(input));
        }
        // The pins may change while they are fed: take the numbers first and skip those that went.
        std::vector<rig::PublishedPin> pins = c.Pins();
        for (const rig::PublishedPin& pin : pins) {
            if (!IsInput(pin)) {
                if (pin.type != kManagerPin) c.RequestResend(pin.number);
                continue;
            }
            std::shuffle(inputs.begin(), inputs.end(), random_);
            for (const sweep::PinInput& input : inputs) {
                const std::string what = "pin " + std::to_string(pin.number) + ": " + input.what;
                SCOPED_TRACE(what);
                Step(what);
                const bool stillThere = std::any_of(c.Pins().begin(), c.Pins().end(),
                                                    [&](const rig::PublishedPin& p) { return p.number == pin.number; });
                if (!stillThere) break;
                input.send(c, pin.number);
            }
            c.ClearSent();
        }
    }

    // Every writable property of both twins, and every indexed one at bad indices, gets every hostile value.
    void PelterProperties(rig::Instance& c) {
        for (tv::Control* control : Controls(c)) {
            const tv::TypeInfo& info = control->GetTypeInfo();
            for (const tv::VarInfo& v : info.Variables()) {
                if (v.readOnly) continue;
                for (const tv::Variant& value : sweep::PropertyValues(v.type, random_)) {
                    if (!control->HasWindow()) return;
                    const std::string what = "property " + v.name.toStdString() + " = " + sweep::Describe(value);
                    SCOPED_TRACE(what);
                    Step(what);
                    c.Invoke(v.id, tv::InvokeKind::PropertyPut, {value}, nullptr);
                }
            }
            for (const tv::FuncInfo& f : info.Functions()) {
                if (f.kind != tv::InvokeKind::PropertyPut || f.params.size() < 2) continue;
                for (std::int32_t index : {-1, 0, 100000, std::numeric_limits<std::int32_t>::max()}) {
                    for (const tv::Variant& value : sweep::PropertyValues(f.params.back(), random_)) {
                        if (!control->HasWindow()) return;
                        const std::string what = "property " + f.name.toStdString() + "(" + std::to_string(index) +
                                                 ") = " + sweep::Describe(value);
                        SCOPED_TRACE(what);
                        Step(what);
                        std::vector<tv::Variant> args(f.params.size() - 1, tv::Variant(index));
                        args.push_back(value);
                        c.Invoke(f.id, tv::InvokeKind::PropertyPut, std::move(args), nullptr);
                    }
                }
            }
        }
    }

    QTemporaryDir folder_;
    QString previousFolder_;
    std::uint32_t seed_ = 0;
    std::uint32_t rounds_ = 1;
    std::mt19937 random_;
    NoSite site_;
    tv::CDOstrel server_;
    std::optional<rig::Rig> rig_;
    QTimer closer_;
};

TEST_P(Sweep, TakesHostileInputWhileStopped) {
    SCOPED_TRACE(Trace());
    for (std::uint32_t round = 0; round < rounds_; ++round) {
        rig::Instance* c = Make(entry().inOperate);
        ASSERT_NE(c, nullptr);
        PelterPins(*c);
        PelterProperties(*c);
        PelterPins(*c);
        rig_->Wait(1000);
        rig_->Destroy(c);
        rig_->Wait(100);
    }
}

TEST_P(Sweep, TakesHostileInputWhileRunning) {
    SCOPED_TRACE(Trace());
    for (std::uint32_t round = 0; round < rounds_; ++round) {
        rig::Instance* c = Make(entry().inOperate);
        ASSERT_NE(c, nullptr);
        rig_->Run(true);
        rig_->Wait(300);
        PelterPins(*c);
        rig_->Wait(300);
        PelterProperties(*c);
        rig_->Wait(300);
        PelterPins(*c);
        rig_->Wait(2000);
        c->Shot();
        rig_->Run(false);
        rig_->Wait(500);
        rig_->Destroy(c);
        rig_->Wait(100);
    }
}

// Both twins paint through the widget a view binds (the operator twin) and straight onto a picture (both), stopped
// and running, at no size, one pixel and a large screen. Under a sanitizer, where a face of millions of pixels
// takes minutes, TALVANE_SWEEP_LARGEST bounds the large sizes' longer side (a note says so).
TEST_P(Sweep, PaintsAtAnySize) {
    SCOPED_TRACE(Trace());
    rig::Instance* c = Make(entry().inOperate);
    ASSERT_NE(c, nullptr);
    const int largest = static_cast<int>(EnvNumber("TALVANE_SWEEP_LARGEST", 0));
    const auto bounded = [&](QSize size) {
        return largest > 0 && std::max(size.width(), size.height()) > largest
                   ? size.scaled(largest, largest, Qt::KeepAspectRatio)
                   : size;
    };
    if (largest > 0) {
        std::printf("[   NOTE   ] large sizes painted up to %d pixels (TALVANE_SWEEP_LARGEST)\n", largest);
        std::fflush(stdout);
    }
    const QSize large = bounded(QSize(4000, 3000));
    QImage picture(large, QImage::Format_ARGB32_Premultiplied);
    // A window sized by its properties beyond any screen is shown, and so painted, only as far as a screen goes.
    constexpr int kBeyond = std::numeric_limits<std::int32_t>::max() / 2;
    const auto paint = [&](bool beyond) {
        std::vector<QSize> sizes{QSize(0, 0), QSize(1, 1), large};
        if (beyond) sizes.push_back(largest > 0 ? QSize(largest, largest) : QSize(kBeyond, kBeyond));
        for (const QSize size : sizes) {
            SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
            for (tv::Control* control : Controls(*c)) {
                control->MoveWindow(0, 0, size.width(), size.height(), true);
                if (control == c->Operator()) c->Shot();
                if (size.width() > picture.width()) continue;
                QPainter painter(&picture);
                control->OnDraw(painter, tv::Rect::FromSize(0, 0, size.width(), size.height()));
            }
        }
    };
    paint(true);
    rig_->Run(true);
    for (const rig::PublishedPin& pin : std::vector<rig::PublishedPin>(c->Pins()))
        if (IsInput(pin)) c->Send(pin.number, std::numeric_limits<float>::quiet_NaN());
    rig_->Wait(500);
    paint(false);
    for (tv::Control* control : Controls(*c))
        control->MoveWindow(0, 0, 300, 200, true);
    c->Shot(2.0);
    rig_->Run(false);
}

TEST_P(Sweep, GoesAwayWhileRunning) {
    SCOPED_TRACE(Trace());
    rig::Instance* c = Make(entry().inOperate);
    ASSERT_NE(c, nullptr);
    rig::Instance* other = Make(entry().inOperate);
    ASSERT_NE(other, nullptr);
    rig_->Run(true);
    rig_->Wait(200);
    for (const rig::PublishedPin& pin : std::vector<rig::PublishedPin>(c->Pins()))
        if (IsInput(pin)) c->Send(pin.number, 1.0f);
    c->Shot();
    const tv::WindowHandle scheme = c->Scheme().Handle();
    rig_->Destroy(c);
    EXPECT_FALSE(tv::IsWindow(scheme));
    // What it started (timers, workers, posted messages, unit programs) must not outlive it.
    rig_->Wait(2000);
    rig_->Destroy(other);
    rig_->Wait(500);
    rig_->Run(false);
}

// Without a catalogue the sweep would find nothing to test and pass.
TEST(SweepCatalogue, ListsTheBuiltComponents) {
    EXPECT_FALSE(rig::Catalogue().empty()) << "no catalogue in the build tree: build the target catalogue";
}

INSTANTIATE_TEST_SUITE_P(Every, Sweep, testing::ValuesIn(rig::Catalogue()),
                         [](const testing::TestParamInfo<Entry>& info) { return rig::TestNameOf(info.param.progId); });

}  // namespace
