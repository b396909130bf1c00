// The 3D model view on the rig: pins and properties, the model's life on its workers, the placeholder, the picture
// file, the model-info file and the keys and mouse; with OpenGL (under a virtual X screen) also what it draws.
#include "base/contract.h"
#include "tests/components/model3d/model_files.h"
#include "tests/support/rig.h"

#include "platform/window/post.h"
#include "platform/window/questions.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <limits>

#include <gtest/gtest.h>

namespace {

using namespace model_files;

constexpr auto kProgId = u"JOV.JOVGLModelView.1";
// Pins are numbered from 1. Pin 1 saves the picture, pin 2 belongs to no sensor, and sensor n is
// fed by pin n + 2, so a value for sensor 1 goes to pin 3.
constexpr std::int32_t kSavePin = 1;
using jov::event::kContactPinInformation;
// The grey of a view that shows no model. Loaded() takes any other colour near the corner for a
// model, so a page colour set in a test must differ from it.
constexpr QRgb kPlaceholderGrey = 0xFF5A5A5A;

// Decided by the name of the platform plugin, without trying to make a context: on any platform
// other than xcb the drawing tests are skipped.
bool HasOpenGL() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// Plays the user at the save dialog: it returns a prepared answer at once and records the
// question, so a test can check both that it was asked and how often.
class SaveAnswer : public tv::UnattendedQuestions {
public:
    std::optional<QString> SaveFile(tv::WindowHandle, const tv::FileQuestion& question) override {
        ++asked;
        lastQuestion = question;
        return answer;
    }
    // Left unset, it means that the user cancelled. A test sets a path here before it triggers the
    // save.
    std::optional<QString> answer;
    tv::FileQuestion lastQuestion;
    int asked = 0;
};

// Gives each test a rig, a folder of its own and a prepared answer to file questions. Tests put
// input files in the folder, drive a view through the rig, and read back what the view drew or
// wrote.
class ModelView : public ::testing::Test {
protected:
    void SetUp() override { tv::Questions::Install(&questions); }
    // The installed pointer refers to a member of this fixture, so it must be withdrawn before the
    // fixture is destroyed.
    void TearDown() override { tv::Questions::Install(nullptr); }

    // A view with an operator window, needed wherever a test takes pictures or sends keys and
    // mouse. The check is EXPECT because ASSERT cannot be used in a function that returns a value;
    // the test goes on even with a null result.
    rig::Instance* Operator() {
        rig::Instance* view = rig.Create(kProgId, true);
        EXPECT_NE(view, nullptr);
        return view;
    }
    QString Path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
    // A file that cannot be opened reads as empty bytes, so a missing file fails the tests'
    // contains() checks instead of stopping them.
    QByteArray Read(const char* name) const {
        QFile file(Path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Steps the clock until the condition holds, a few steps at most. Each step waits for what the view's workers
    // do in it: the unload ends within the first, the read within the second; a spot round runs once a second.
    template <class Condition>
    bool Settle(Condition&& condition, std::int64_t step = 0) {
        for (int i = 0; i < 4; ++i) {
            // The wait comes before the first check, so a picture left from before the last change
            // is not accepted at once. With a step of 1000 the four rounds cover four seconds of
            // the clock; with 0 the clock stays and just the workers' results are awaited.
            rig.Wait(step);
            if (condition()) return true;
        }
        return false;
    }
    bool Loaded(rig::Instance* view) {
        // One pixel by the corner is enough: the placeholder fills it with its grey, while a
        // loaded model leaves the page colour or the model itself there.
        return Settle([view] { return view->Shot().pixel(1, 1) != kPlaceholderGrey; });
    }

    // Members are destroyed in reverse order, so the rig goes first, while the folder and the
    // answers it may still use exist.
    QTemporaryDir dir;
    SaveAnswer questions;
    rig::Rig rig;
};

TEST_F(ModelView, PublishesASaveInputAndOneInputPerSensor) {
    rig::Instance* view = rig.Create(kProgId);
    ASSERT_NE(view, nullptr);
    view->Set(u"SensorCount", std::int32_t{3});
    const auto& pins = view->Pins();
    ASSERT_EQ(pins.size(), 5u);
    // Pins are spread evenly over the height: three sensors make five pins, a fifth apart. The
    // save pin is at 1/5, the sensors follow at 2/5 to 4/5, and pin 2 takes the bottom, which is
    // why the second value is 1.0.
    const float ys[] = {0.2f, 1.0f, 0.4f, 0.6f, 0.8f};
    for (std::size_t i = 0; i < pins.size(); ++i) {
        EXPECT_EQ(pins[i].number, static_cast<std::int32_t>(i + 1));
        EXPECT_FLOAT_EQ(pins[i].y, ys[i]) << i;
    }
    EXPECT_EQ(pins[0].shortName, QStringLiteral("Сохранить"));
    EXPECT_EQ(pins[0].type, jov::PinType::IN_BOOL);
    EXPECT_TRUE(pins[0].flagA);
    EXPECT_EQ(pins[1].type, jov::PinType::IN_MANAGE);
    EXPECT_EQ(pins[4].shortName, QStringLiteral("Данные 3"));
    EXPECT_EQ(pins[4].description, QStringLiteral("Данные для датчика 3"));
    EXPECT_EQ(pins[4].type, jov::PinType::IN_SIGNAL);
    EXPECT_EQ(pins[4].kind, jov::kind::kFloat);
    EXPECT_FALSE(pins[4].flagA);
    EXPECT_EQ(view->Get(u"Height")->ToInt32(), 84);

    // Zero and negative counts are raised to 1, so a view keeps at least one sensor pin.
    for (std::int32_t low : {0, -5}) {
        view->Set(u"SensorCount", low);
        EXPECT_EQ(view->Get(u"SensorCount")->ToInt32(), 1) << low;
    }

    view->Set(u"SensorCount", std::int32_t{4});
    // Remembers how many events there were, so that those of the earlier count changes are left
    // out below.
    const std::size_t before = view->EventsOf(kContactPinInformation).size();
    view->Set(u"SensorCount", std::int32_t{2});
    const auto events = view->EventsOf(kContactPinInformation);
    // An event with an empty name and a zero in argument 6 withdraws a pin; the others publish
    // one. Argument 1 is the pin number. With two separate lists the order within each kind is
    // checked, but not the order between the kinds.
    std::vector<std::int32_t> emptied, published;
    for (std::size_t i = before; i < events.size(); ++i)
        (events[i]->args[2].ToText()->isEmpty() && events[i]->args[6].ToInt32() == 0 ? emptied : published)
            .push_back(*events[i]->args[1].ToInt32());
    // Four sensors had pins 1 to 6 and two sensors need 1 to 4. Every old pin but the save pin is
    // withdrawn, even those that are published again.
    EXPECT_EQ(emptied, (std::vector<std::int32_t>{2, 3, 4, 5, 6}));
    EXPECT_EQ(published, (std::vector<std::int32_t>{1, 2, 3, 4}));
}

TEST_F(ModelView, PropertiesKeepTheirBounds) {
    rig::Instance* view = rig.Create(kProgId);
    ASSERT_NE(view, nullptr);
    // Read from a fresh view before anything is set, since the cases below change the same
    // instance.
    const std::pair<const char*, tv::Variant> defaults[] = {
        {"SensorCount", std::int32_t{1}},
        {"SensorVisibility", tv::VBool(true)},
        {"LightVisibility", tv::VBool(true)},
        {"SensorSize", 2.5f},
        {"MaxSensorVal", 1.0f},
        {"MinSensorVal", 0.0f},
        {"SpotSizeProcent", 10.0f},
        {"LightCount", std::int32_t{1}},
        {"ModelFileName", QString()},
        {"SavePictureFile", QString()},
    };
    for (const auto& [name, value] : defaults)
        EXPECT_EQ(view->Get(QString::fromUtf8(name)), value) << name;

    struct Case {
        const char* name;
        tv::Variant put, got;
    };
    // Values out of range are moved to the nearest limit, not refused: LightCount 0 gives 1
    // although 8 was set just before. The spot size also drops its fraction (12.7 gives 12), and
    // NaN becomes 0 rather than leaving the earlier 100.
    const Case cases[] = {
        {"SpotSizeProcent", 0.05f, 0.0f},
        {"SpotSizeProcent", 12.7f, 12.0f},
        {"SpotSizeProcent", 500.0f, 100.0f},
        {"SpotSizeProcent", std::numeric_limits<float>::quiet_NaN(), 0.0f},
        {"LightCount", std::int32_t{12}, std::int32_t{8}},
        {"LightCount", std::int32_t{0}, std::int32_t{1}},
        {"SensorSize", 0.0f, 0.1f},
        {"SensorSize", 150.0f, 100.0f},
    };
    for (const Case& c : cases) {
        view->Set(QString::fromUtf8(c.name), c.put);
        EXPECT_EQ(view->Get(QString::fromUtf8(c.name)), c.got) << c.name;
    }
    // The two limits hold each other: a minimum of 5 is cut to the maximum of 1, and a maximum of
    // -2 then cannot go below that minimum, so both end at 1.
    view->Set(u"MaxSensorVal", 1.0f);
    view->Set(u"MinSensorVal", 5.0f);
    EXPECT_EQ(view->Get(u"MinSensorVal"), tv::Variant(1.0f));
    view->Set(u"MaxSensorVal", -2.0f);
    EXPECT_EQ(view->Get(u"MaxSensorVal"), tv::Variant(1.0f));
}

TEST_F(ModelView, SavesThePictureOnAnIntegerOneAsABmpOfItsTrueSize) {
    rig::Instance* view = Operator();
    view->Operator()->MoveWindow(0, 0, 400, 300);
    rig.Run(true);
    questions.answer = Path("asked.bmp");

    // Neither an integer 0 nor a float may trigger a save, even a float whose value is one; the
    // pin reacts to the integer 1.
    view->SendInt(kSavePin, 0);
    view->SendBits(kSavePin, 0x3F800000, jov::kind::kFloat);  // a float 1.0
    EXPECT_EQ(questions.asked, 0);
    view->SendInt(kSavePin, 1);
    ASSERT_EQ(questions.asked, 1);
    EXPECT_EQ(questions.lastQuestion.fileName, QStringLiteral("Изображение модели.bmp"));
    // The chosen path is stored in the property, and that is what lets the later saves go ahead
    // without a question.
    EXPECT_EQ(view->Get(u"SavePictureFile"), tv::Variant(Path("asked.bmp")));

    const QByteArray bmp = Read("asked.bmp");
    // Reads a little-endian number. The cast to unsigned char comes first because a signed char of
    // 0x80 or more would spread its sign over the upper bytes.
    auto u32 = [&bmp](int at) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bmp[at])) |
               static_cast<std::uint32_t>(static_cast<unsigned char>(bmp[at + 1])) << 8 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(bmp[at + 2])) << 16 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(bmp[at + 3])) << 24;
    };
    // The window of 400 x 300 gives a picture of 410 x 310. A row is 410 x 3 = 1230 bytes, padded
    // to 1232 because BMP rows end on a multiple of four; 54 is the file header of 14 bytes plus
    // the info header of 40.
    ASSERT_EQ(bmp.size(), 54 + 1232 * 310);
    EXPECT_TRUE(bmp.startsWith("BM"));
    EXPECT_EQ(u32(2), static_cast<std::uint32_t>(bmp.size())) << "the true file size";
    EXPECT_EQ(u32(10), 54u);
    EXPECT_EQ(u32(18), 410u);
    EXPECT_EQ(u32(22), 310u);
    EXPECT_EQ(u32(34), 1232u * 310);
    // The bit depth has 16 bits, and the read also takes in the lower half of the compression
    // field behind it, so that part is masked off.
    EXPECT_EQ(u32(28) & 0xFFFF, 24u);
    // The view lies at the bottom left: its top-left pixel is the placeholder's grey, the extra rows are black.
    const int topOfView = 54 + 1232 * 299;
    // A BMP with a positive height stores its rows from the bottom up, so the view fills rows 0 to
    // 299 and row 299 is its top. The byte read is the blue one, which in a grey equals the
    // others.
    EXPECT_EQ(static_cast<unsigned char>(bmp[topOfView]), 0x5A);
    EXPECT_EQ(static_cast<unsigned char>(bmp[54 + 1232 * 305]), 0);

    // Later pictures go to the same file without asking; a cancelled question writes nothing.
    view->SendInt(kSavePin, 1);
    EXPECT_EQ(questions.asked, 1);
    // With the property empty the next save must ask again, and the reset answer makes that
    // question a cancelled one.
    view->Set(u"SavePictureFile", QString());
    questions.answer.reset();
    view->SendInt(kSavePin, 1);
    EXPECT_EQ(questions.asked, 2);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("asked.bmp")});
}

TEST_F(ModelView, AFileThatIsNoModelStaysUnloadedAndAskedFor) {
    rig::Instance* missing = Operator();
    rig.Run(true);
    missing->Set(u"ModelFileName", Path("missing.3ds"));
    // A reference picture: the view compared with it below must end up with exactly the same
    // request for a model, although its file exists.
    const QImage askFor = missing->Shot();
    EXPECT_EQ(askFor.pixel(1, 1), kPlaceholderGrey);

    rig::Instance* view = Operator();
    ASSERT_TRUE(Write(Path("notes.3ds"), "not a model at all"));
    view->Set(u"ModelFileName", Path("notes.3ds"));
    EXPECT_NE(view->Shot(), askFor) << "the loading text first";
    EXPECT_TRUE(Settle([&] { return view->Shot() == askFor; })) << "then the request for a model";

    // A real model then loads.
    ASSERT_TRUE(Write(Path("square.3ds"), Model(Square(10))));
    view->Set(u"ModelFileName", Path("square.3ds"));
    EXPECT_TRUE(Loaded(view));
}

TEST_F(ModelView, TheModelInfoFileKeepsEachViewsLayoutAndAForeignOneIsLeftAlone) {
    QFile foreign(Path("foreign.xml"));
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    foreign.write("<Project><Page/><Info/></Project>");
    foreign.close();
    // Read back before any view sees the file, to be compared byte for byte after the view that
    // was given it has closed.
    const QByteArray foreignText = Read("foreign.xml");

    rig::Instance* a = Operator();
    rig::Instance* b = Operator();
    rig::Instance* c = Operator();
    a->Set(u"InfoFileName", Path("a.xml"));
    b->Set(u"InfoFileName", Path("b.xml"));
    c->Set(u"InfoFileName", Path("foreign.xml"));
    rig.Run(true);
    // A width of 401 puts the exact centre at 200 and the last column at 400. The drag from centre
    // to edge turns the model half round, so the first matrix element becomes the cosine of 180
    // degrees, -1.
    a->Operator()->MoveWindow(0, 0, 401, 401);
    a->Press(200, 200);
    a->Move(400, 200, tv::button::kLeft);
    a->Release(400, 200);
    // Five notches toward the user, each after the last one's animation.
    for (int i = 0; i < 5; ++i) {
        // Each notch adds 10 to the depth: five of them take it from the default 50, which the
        // first view still has, to 100.
        b->Wheel(10, 10, -120, tv::modifier::kControl);
        rig.Wait(250);
    }
    b->Wheel(10, 10, -120);  // without Ctrl no zoom
    rig.Wait(250);
    // Closing a view is what writes its info file, so the files are read after this.
    rig.Destroy(a);
    rig.Destroy(b);
    rig.Destroy(c);

    const QByteArray aText = Read("a.xml"), bText = Read("b.xml");
    EXPECT_TRUE(aText.contains("RotM00=\"-1\"")) << aText.constData();
    EXPECT_TRUE(aText.contains("PercentDepth=\"50\""));
    EXPECT_TRUE(bText.contains("RotM00=\"1\"")) << "the other view's rotation is its own";
    EXPECT_TRUE(bText.contains("PercentDepth=\"100\"")) << bText.constData();
    EXPECT_TRUE(bText.contains("<Sensor number=\"1\" xCoord=\"0\""));
    EXPECT_EQ(Read("foreign.xml"), foreignText);

    // The file read back: its sensors, whatever SensorCount says, and its depth.
    rig::Instance* again = Operator();
    // The count of 1 is set before the file is named, and the file's three sensors must still win.
    again->Set(u"SensorCount", std::int32_t{1});
    QFile three(Path("three.xml"));
    ASSERT_TRUE(three.open(QIODevice::WriteOnly));
    three.write("<Model><Info PercentDepth=\"0\"><Sensor xCoord=\"1\"/><Sensor/><Sensor/></Info></Model>");
    three.close();
    again->Set(u"InfoFileName", Path("three.xml"));
    // The view writes over the file it read. A depth of 0 comes back as 1, the sensors are
    // numbered by their place in the list, and the coordinate that was given is kept.
    rig.Destroy(again);
    const QByteArray threeText = Read("three.xml");
    EXPECT_TRUE(threeText.contains("PercentDepth=\"1\""));
    EXPECT_TRUE(threeText.contains("<Sensor number=\"3\""));
    EXPECT_TRUE(threeText.contains("<Sensor number=\"1\" xCoord=\"1\""));
}

TEST_F(ModelView, TypedNumbersSelectASensorTheArrowsMoveAndNumbersOutsideTheListSelectNothing) {
    QFile twelve(Path("twelve.xml"));
    ASSERT_TRUE(twelve.open(QIODevice::WriteOnly));
    QByteArray text = "<Model><Info>";
    for (int i = 0; i < 12; ++i)
        text += "<Sensor/>";
    twelve.write(text + "<Light/></Info></Model>");
    twelve.close();

    rig::Instance* view = Operator();
    view->Set(u"InfoFileName", Path("twelve.xml"));
    rig.Run(true);
    view->Focus(true);
    view->Key(Qt::Key_S, QStringLiteral("s"));
    view->Key(Qt::Key_1, QStringLiteral("1"));
    // Digits 100 ms apart join into one number, while after 300 ms a digit starts a new one. So 1
    // and 2 make sensor 12 here, and the later pair ends at sensor 2.
    rig.Wait(100);
    view->Key(Qt::Key_2, QStringLiteral("2"));  // sensor 12
    view->Key(Qt::Key_Right);
    view->Key(Qt::Key_1, QStringLiteral("1"));
    rig.Wait(300);
    view->Key(Qt::Key_2, QStringLiteral("2"));  // sensor 2
    view->Key(Qt::Key_Up);
    view->Key(Qt::Key_Up);
    rig.Wait(300);
    view->Key(Qt::Key_9, QStringLiteral("9"));
    rig.Wait(100);
    view->Key(Qt::Key_9, QStringLiteral("9"));  // 99: no such sensor, so nothing is selected
    // With nothing selected, Ctrl and an arrow moves the model, every sensor with it, and the light stays (typing
    // S cleared the light).
    view->KeyPress(Qt::Key_Control, {}, tv::modifier::kControl);
    // The model steps by one to the left and takes the sensors along: sensor 12, moved right
    // before, returns to 0, sensor 2 goes to (-1, 2) and the untouched sensor 1 to -1.
    view->Key(Qt::Key_Left, {}, tv::modifier::kControl);
    view->KeyRelease(Qt::Key_Control);
    rig.Destroy(view);

    const QByteArray saved = Read("twelve.xml");
    EXPECT_TRUE(saved.contains("<Info xCoord=\"-1\" yCoord=\"0\"")) << saved.constData();
    EXPECT_TRUE(saved.contains("<Sensor number=\"12\" xCoord=\"0\" yCoord=\"0\"")) << "moved right, then left";
    EXPECT_TRUE(saved.contains("<Sensor number=\"2\" xCoord=\"-1\" yCoord=\"2\""));
    EXPECT_TRUE(saved.contains("<Sensor number=\"1\" xCoord=\"-1\" yCoord=\"0\""));
    EXPECT_TRUE(saved.contains("<Light number=\"1\" xCoord=\"0\" yCoord=\"0\""));
}

TEST_F(ModelView, SmallSensorsDoNotMoveAndTheLightFirstSelectedMovesUntilZeroIsTyped) {
    ASSERT_TRUE(Write(Path("info.xml"), "<Model><Info><Sensor/><Light/></Info></Model>"));
    rig::Instance* view = Operator();
    view->Set(u"InfoFileName", Path("info.xml"));
    // The default size of 2.5 lets an arrow move a sensor by one; at 1.5 the step is 0. The light
    // and the model still move by one, whatever the sensor size.
    view->Set(u"SensorSize", 1.5f);
    rig.Run(true);
    view->KeyPress(Qt::Key_Control, {}, tv::modifier::kControl);
    view->Key(Qt::Key_Up, {}, tv::modifier::kControl);  // light 1 counts as selected in a new view
    view->KeyRelease(Qt::Key_Control);
    view->Key(Qt::Key_S, QStringLiteral("s"));
    view->Key(Qt::Key_1, QStringLiteral("1"));
    view->Key(Qt::Key_Up);  // a sensor of size 1.5 steps by 0
    view->Key(Qt::Key_L, QStringLiteral("l"));
    // Long enough for the 0 to be read as a number of its own and not as a second digit after the
    // 1.
    rig.Wait(300);
    view->Key(Qt::Key_0, QStringLiteral("0"));  // no light
    view->KeyPress(Qt::Key_Control, {}, tv::modifier::kControl);
    view->Key(Qt::Key_Down, {}, tv::modifier::kControl);  // so the model moves
    view->KeyRelease(Qt::Key_Control);
    rig.Destroy(view);
    const QByteArray saved = Read("info.xml");
    // The sensor's -1 comes wholly from the model's move down, since its own step was 0. The light
    // keeps the 1 from the first arrow because the model does not carry it.
    EXPECT_TRUE(saved.contains("<Info xCoord=\"0\" yCoord=\"-1\"")) << saved.constData();
    EXPECT_TRUE(saved.contains("<Sensor number=\"1\" xCoord=\"0\" yCoord=\"-1\""));
    EXPECT_TRUE(saved.contains("<Light number=\"1\" xCoord=\"0\" yCoord=\"1\""));
}

TEST_F(ModelView, ReloadsInQuickSuccessionAndAClosingMidLoadEndCleanly) {
    std::string big;
    for (int i = 0; i < 200; ++i)
        big += Square(static_cast<float>(i + 1), "s" + std::to_string(i));
    ASSERT_TRUE(Write(Path("big.3ds"), Model(big)));
    ASSERT_TRUE(Write(Path("small.3ds"), Model(Square(5))));
    // The cut leaves 31 whole squares: 32 bytes of opening chunks, ten objects of 95 bytes and 21
    // of 96 make 2998, and the last 2 bytes are the start of the next chunk's header. The outer
    // lengths still promise the full file.
    ASSERT_TRUE(Write(Path("cut.3ds"), Model(big).substr(0, 3000)));
    rig::Instance* view = Operator();
    view->Set(u"SensorCount", std::int32_t{3});
    rig.Run(true);
    for (int i = 0; i < 20; ++i) {
        view->Set(u"ModelFileName", Path(i % 3 == 0 ? "big.3ds" : (i % 3 == 1 ? "cut.3ds" : "small.3ds")));
        // The sensor count is still the one from the round before, so a value can arrive for a
        // sensor that is not there: in round 1 pin 4 is sent while there is one sensor, whose pin
        // is 3.
        view->Send(3 + i % 3, 0.1f * static_cast<float>(i));
        view->Set(u"SensorCount", std::int32_t{1 + i % 4});
        // Even rounds do not advance the clock, so the next file name follows closely on the last;
        // odd rounds let a second pass, time for a spot round.
        rig.Wait(i % 2 == 0 ? 0 : 1000);
    }
    EXPECT_TRUE(Loaded(view)) << "the last one, small.3ds, is shown";
    view->Set(u"ModelFileName", Path("big.3ds"));
    rig.Destroy(view);  // while it unloads or loads: the workers are joined first
    rig::Instance* again = Operator();
    again->Set(u"ModelFileName", Path("cut.3ds"));
    EXPECT_TRUE(Loaded(again)) << "a truncated file shows what was read";
}

// What a loaded model looks like; needs OpenGL.
class DrawnModelView : public ModelView {
protected:
    // The base set-up runs before the skip because TearDown runs for a skipped test too.
    void SetUp() override {
        ModelView::SetUp();
        if (!HasOpenGL()) GTEST_SKIP() << "the model is drawn with OpenGL";
    }
    static int Count(const QImage& image, auto&& predicate) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += predicate(image.pixel(x, y)) ? 1 : 0;
        return n;
    }
    static bool Reddish(QRgb p) { return qRed(p) > 150 && qGreen(p) < 60 && qBlue(p) < 60; }
    // Red, green and blue are equal, so the colour reads the same in the host's byte order and in
    // Qt's.
    static constexpr QRgb kPage = 0xFF404040;
    // The page colour as the host sends it; the view takes it at its next resize.
    static void SetPageColour(rig::Instance* view) {
        view->Operator()->SendMessage(jov::message::kBackColor, 0x404040);
        const tv::Rect r = view->Operator()->WindowRect();
        // One column narrower and then back: the size must really change for the view to take the
        // colour, and it ends as it was.
        view->Operator()->MoveWindow(r.left, r.top, r.Width() - 1, r.Height());
        view->Operator()->MoveWindow(r.left, r.top, r.Width(), r.Height());
    }
    // The limit of 40 lies below the page's 64, so a sensor that is missing and shows the page
    // does not pass for a black one.
    static bool Dark(QRgb p) { return qRed(p) < 40 && qGreen(p) < 40 && qBlue(p) < 40; }
    // A sensor at the origin, one above it, and a light in front of the model.
    void LitFromTheFront(const char* name) {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<Model><Info><Sensor/><Sensor yCoord=\"15\"/><Light zCoord=\"200\"/></Info></Model>");
    }
    // A square pyramid: the base from (-s, -s) to (s, s) at z = 0, the apex at z = h.
    static std::string Pyramid(float s, float h) {
        // The reader turns a file point (x, y, z) into (x, z, -y), so the apex at y = -h comes out
        // at z = h, toward the camera. The base triangles are wound the other way round from those
        // of Square, as they face away from it.
        return Object("pyramid", Vertices({{-s, 0, -s}, {s, 0, -s}, {s, 0, s}, {-s, 0, s}, {0, -h, 0}}) +
                                     Faces({{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}, {0, 2, 1}, {0, 3, 2}}));
    }
};

TEST_F(DrawnModelView, DrawsTheModelWithItsSensorsPicksThemAndZooms) {
    ASSERT_TRUE(Write(Path("square.3ds"), Model(Square(20))));
    LitFromTheFront("info.xml");
    rig::Instance* view = Operator();
    view->Set(u"InfoFileName", Path("info.xml"));
    view->Set(u"ModelFileName", Path("square.3ds"));
    view->Set(u"SensorSize", 4.0f);
    // A spot of full size, so that the colour of the sensors reaches the pixel at (150, 150)
    // checked below.
    view->Set(u"SpotSizeProcent", 100.0f);
    ASSERT_TRUE(Loaded(view));
    rig.Run(true);
    SetPageColour(view);
    const QImage shot = view->Shot();
    ASSERT_EQ(shot.size(), QSize(400, 400));
    EXPECT_EQ(shot.pixel(2, 2), kPage) << "the page colour around the model";
    // The square of side 40 seen from 5 x 40 x 50% = 100 with a 45 degree field spans rows 103 to 297.
    const QRgb middle = shot.pixel(150, 150);
    EXPECT_GT(qGreen(middle), 200) << std::hex << middle << " the lit white model";
    EXPECT_EQ(shot.pixel(150, 90), kPage) << "above the model";
    // The axes in their colours: x red to the right, y green upward.
    EXPECT_TRUE(Reddish(shot.pixel(302, 200)) || Reddish(shot.pixel(302, 199))) << std::hex << shot.pixel(302, 200);
    // The line may fall on either of two neighbouring columns, so both are added: a full green of
    // 255 beside the page's 64 gives 319, above the limit of 300, while two page pixels give 128.
    EXPECT_GT(qGreen(shot.pixel(200, 99)) + qGreen(shot.pixel(199, 99)), 2 * 150) << std::hex << shot.pixel(200, 99);
    EXPECT_TRUE(Reddish(shot.pixel(200, 205))) << std::hex << shot.pixel(200, 205) << " the red sensor at the origin";
    // At distance 100 half the view's height is about 41.4 units, so y = 15 lies 72 rows above the
    // centre, at row 128. The check at row 270 below is the mirrored place, where the sensor would
    // be if y pointed down.
    EXPECT_TRUE(Reddish(shot.pixel(200, 130))) << std::hex << shot.pixel(200, 130) << " the sensor above it";
    EXPECT_FALSE(Reddish(shot.pixel(200, 270)));

    // A value colours the sensor; a float on the save pin (index -1) changes nothing.
    view->Send(3, 0.0f);
    // Pins 2 and 1 belong to no sensor. Their 1.0 comes after the 0.0 for sensor 1, so it would
    // show if it landed there.
    view->Send(2, 1.0f);
    view->Send(1, 1.0f);
    const QImage black = view->Shot();
    EXPECT_TRUE(Dark(black.pixel(200, 205))) << std::hex << black.pixel(200, 205);
    // Within a few rounds of the spot worker the model around the sensor takes its colour.
    view->Send(3, 0.75f);  // yellow
    EXPECT_TRUE(Settle([&] { return qBlue(view->Shot().pixel(150, 150)) < 60; }, 1000));
    EXPECT_GT(qGreen(view->Shot().pixel(150, 150)), 90) << "the mean of yellow and the red sensor above";

    // Clicking the sensor selects it (pink); clicking beside it selects nothing.
    view->Click(200, 205);
    EXPECT_GT(qBlue(view->Shot().pixel(200, 205)), 90) << std::hex << view->Shot().pixel(200, 205);
    view->Click(20, 20);
    EXPECT_LT(qBlue(view->Shot().pixel(200, 205)), 60);

    // Ctrl and the wheel toward the user move the camera back: the model shrinks.
    auto modelRows = [&] {
        // Column 150 runs through the model but misses the vertical axis and both sensors, so the
        // rows that are not page colour give the model's height.
        const QImage s = view->Shot();
        int rows = 0;
        for (int y = 0; y < s.height(); ++y)
            rows += s.pixel(150, y) != kPage ? 1 : 0;
        return rows;
    };
    const int near = modelRows();
    EXPECT_NEAR(near, 195, 6);
    view->Wheel(200, 200, -120, tv::modifier::kControl);
    rig.Wait(250);
    // One notch takes the depth from 50 to 60 percent and the distance from 100 to 120, so the
    // height shrinks to 195 x 100 / 120, about 163 rows.
    EXPECT_NEAR(modelRows(), 163, 6);
}

TEST_F(DrawnModelView, OverlappingSpheresPickTheNearestAndALightIsNoSensor) {
    ASSERT_TRUE(Write(Path("square.3ds"), Model(Square(20))));
    // Sensor 2 lies in front of the other four; light 2 has the index of that sensor.
    ASSERT_TRUE(Write(Path("info.xml"),
                      "<Model><Info><Sensor/><Sensor zCoord=\"3\"/><Sensor/><Sensor/><Sensor/>"
                      "<Light zCoord=\"200\"/><Light xCoord=\"15\" zCoord=\"2\"/></Info></Model>"));
    rig::Instance* view = Operator();
    view->Set(u"InfoFileName", Path("info.xml"));
    view->Set(u"ModelFileName", Path("square.3ds"));
    view->Set(u"LightCount", std::int32_t{2});
    ASSERT_TRUE(Loaded(view));
    rig.Run(true);
    view->Click(200, 200);
    EXPECT_GT(qBlue(view->Shot().pixel(200, 200)), 90) << "five spheres under the point, the nearest selected";
    // The light at x = 15, z = 2 is 98 from the camera, where half the view is about 40.6 units
    // wide: 15 / 40.6 x 200 is 74 columns right of the centre.
    const QRgb light = view->Shot().pixel(274, 200);
    EXPECT_TRUE(qRed(light) > 200 && qGreen(light) > 200) << std::hex << light << " the second light";
    // Sensor 2 is still selected from the click before. If the light's index were taken for a
    // sensor's, that sensor would stay pink; instead the selection is cleared.
    view->Click(274, 200);
    EXPECT_LT(qBlue(view->Shot().pixel(200, 200)), 60) << "a clicked light selects no sensor";
}

TEST_F(DrawnModelView, LooksRightTinyDefaultAndLarge) {
    ASSERT_TRUE(Write(Path("pyramid.3ds"), Model(Pyramid(20, 20))));
    ASSERT_TRUE(Write(Path("info.xml"),
                      "<Model><Info PercentDepth=\"100\"><Sensor xCoord=\"10\" yCoord=\"5\" zCoord=\"1\"/>"
                      "<Sensor xCoord=\"-12\" yCoord=\"-6\"/><Light zCoord=\"60\" yCoord=\"30\"/></Info></Model>"));
    rig::Instance* view = Operator();
    view->Set(u"InfoFileName", Path("info.xml"));
    view->Set(u"ModelFileName", Path("pyramid.3ds"));
    view->Set(u"SensorCount", std::int32_t{2});
    view->Set(u"SpotSizeProcent", 50.0f);
    ASSERT_TRUE(Loaded(view));
    rig.Run(true);
    SetPageColour(view);
    // Taken before any sensor has a value, as the base for counting the pixels that the spots
    // recolour.
    const QImage white = view->Shot();
    view->Send(3, 0.2f);
    view->Send(4, 0.9f);
    // The spots spread over the model within a few rounds.
    auto changed = [&white](const QImage& now) {
        int n = 0;
        for (int y = 0; y < now.height(); ++y)
            for (int x = 0; x < now.width(); ++x)
                n += std::abs(qGreen(now.pixel(x, y)) - qGreen(white.pixel(x, y))) > 30;
        return n;
    };
    // Asks for more than 5000 of the 160000 pixels to have changed their green by over 30, more
    // than small differences in shading would give.
    EXPECT_TRUE(Settle([&] { return changed(view->Shot()) > 5000; }, 1000));
    view->Press(200, 200);
    view->Move(230, 170, tv::button::kLeft);
    view->Release(230, 170);
    for (QSize size : {QSize(40, 30), QSize(400, 400), QSize(1400, 900)}) {
        view->Operator()->MoveWindow(0, 0, size.width(), size.height());
        const QImage shot = view->Shot();
        ASSERT_EQ(shot.size(), size);
        // The pictures are written for looking at, and just when the variable names a folder; the
        // checks do not depend on it.
        if (const char* folder = std::getenv("MODEL_VIEW_SHOTS"))
            shot.save(QStringLiteral("%1/model_%2x%3.png")
                          .arg(QString::fromUtf8(folder))
                          .arg(size.width())
                          .arg(size.height()));
        // At least a twentieth of the window must differ from the page at every size: over 60
        // pixels at 40 x 30, over 63000 at 1400 x 900.
        EXPECT_GT(Count(shot, [](QRgb p) { return p != kPage; }), size.width() * size.height() / 20);
    }
    // A view without a model file, so its picture is the placeholder.
    rig::Instance* empty = Operator();
    if (const char* folder = std::getenv("MODEL_VIEW_SHOTS"))
        empty->Shot().save(QString::fromUtf8(folder) + QStringLiteral("/model_placeholder.png"));
}

}  // namespace
