// 3D model view: a 3D Studio model drawn with OpenGL, turned with the mouse and zoomed with Ctrl and the wheel, with a
// sphere for each sensor whose value colours it and the model around it, lights, a model-info file that keeps the
// layout, and a Boolean input that saves the picture as a BMP file. The operator instance does all the work; the
// scheme instance publishes the pins and keeps the properties.
#include "base/component.h"
#include "components/model3d/JOVGLModelView/gl_view.h"
#include "components/model3d/JOVGLModelView/model_life.h"
#include "components/model3d/JOVGLModelView/view_pictures.h"
#include "components/model3d/common/spots.h"
#include "platform/files/numbers.h"
#include "platform/files/paths.h"
#include "platform/files/safe_write.h"
#include "platform/files/text_files.h"
#include "platform/window/questions.h"

#include <QFileInfo>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

using namespace jov::model3d;

namespace message {
// Draws a model with its sensor spots and lights into an image, while worker threads read and
// unload the model and answer with window messages. A new model name raises generation_ and starts
// an unload; kUnloaded starts the load, and kLoaded leads to OnLoaded, which lets the model be
// drawn and starts the spot rounds. Mouse, keys and pins change rotation, selection, positions and
// sensor values, and ViewImage renders them from the Frame that CurrentFrame collects. The workers
// use shared_ too, so changes to its scene, sensors and lights are made under its mutex. OnClose
// saves the layout before it stops the workers and clears the scene.
constexpr tv::Message kZoomStep = tv::UserMessage(4);
constexpr tv::Message kZoomDone = tv::UserMessage(5);
constexpr tv::Message kRedraw = tv::UserMessage(6);
constexpr tv::Message kLoaded = tv::UserMessage(7);  // wParam: the reload's number, lParam: 1 when read
constexpr tv::Message kUnloaded = tv::UserMessage(8);
constexpr tv::Message kSpotsChanged = tv::UserMessage(9);
}  // namespace message

constexpr std::uint32_t kZoomTimer = 2;
// One turn of the wheel is spread over ten steps of 20 ms, about 200 ms in all.
constexpr tv::Clock::Ms kZoomPeriod = 20;
constexpr int kZoomSteps = 10;
// A digit that comes within this time of the last one continues the number; a later one starts a
// new number.
constexpr tv::Clock::Ms kDigitPause = 250;
constexpr int kMaxLights = 8;

const QString kLoadText = QStringLiteral("Загрузите модель ...");
const QString kLoadingText = QStringLiteral("Загрузка модели ...");
const QString kUnloadingText = QStringLiteral("Удаление модели ...");

}  // namespace

// One class serves both instances, so drawing, input and file work ask IsOperatorInstance() first.
// The property setters and the sensor values work in both.
class CJOVGLModelViewCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJOVGLModelViewCtrl>& m) {
        using C = CJOVGLModelViewCtrl;
        m.Property(1, "ModelFileName", "Файл модели 3D Studio (*.3ds)", &C::GetModelFileName, &C::SetModelFileName);
        m.Property(2, "InfoFileName", "Файл расположения датчиков и источников света (XML)", &C::GetInfoFileName,
                   &C::SetInfoFileName);
        m.Property(3, "SensorCount", "Количество датчиков", &C::GetSensorCount, &C::SetSensorCount);
        m.Property(4, "SensorVisibility", "Показывать датчики при исполнении", &C::GetSensorVisibility,
                   &C::SetSensorVisibility);
        m.Property(5, "SensorSize", "Радиус сферы датчика (0.1 ... 100)", &C::GetSensorSize, &C::SetSensorSize);
        m.Property(6, "MaxSensorVal", "Значение датчика, показываемое красным", &C::GetMaxSensorVal,
                   &C::SetMaxSensorVal);
        m.Property(7, "MinSensorVal", "Значение датчика, показываемое чёрным", &C::GetMinSensorVal,
                   &C::SetMinSensorVal);
        m.Property(8, "SpotSizeProcent", "Радиус пятна датчика в процентах диагонали модели", &C::GetSpotSizeProcent,
                   &C::SetSpotSizeProcent);
        m.Property(9, "LightCount", "Количество источников света (1 ... 8)", &C::GetLightCount, &C::SetLightCount);
        m.Property(10, "LightVisibility", "Показывать источники света при исполнении", &C::GetLightVisibility,
                   &C::SetLightVisibility);
        m.Property(11, "SavePictureFile", "Файл для картинки модели (*.bmp)", &C::GetSavePictureFile,
                   &C::SetSavePictureFile)
            .Unlisted();
        m.Property(12, "PointLight", "Точечные источники света (иначе направленные)", &C::GetPointLight,
                   &C::SetPointLight);
        m.Property(13, "LightDiffuseColor", "Цвет источников света", &C::GetLightDiffuseColor,
                   &C::SetLightDiffuseColor);
        m.Property(14, "LightSpecularColor", "Цвет бликов источников света", &C::GetLightSpecularColor,
                   &C::SetLightSpecularColor);
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
    }

    // The body of a destructor runs before any member is destroyed, so the workers end while the
    // scene they use is still whole.
    ~CJOVGLModelViewCtrl() override { life_.Stop(); }

    QString GetModelFileName() const { return modelFile_; }
    void SetModelFileName(QString name) {
        if (name != modelFile_) {
            modelFile_ = std::move(name);
            const QString path = tv::MakeFullPath(modelFile_);
            // A missing file starts no reload. An earlier scene stays in memory, but ModelShown
            // tests the new path and fails, so the view asks for a model instead.
            if (IsOperatorInstance() && tv::FileExists(path)) StartModelReload(path);
            Invalidate();
        }
        SetModifiedFlag();
    }
    QString GetInfoFileName() const { return infoFile_; }
    void SetInfoFileName(QString name) {
        if (name != infoFile_) {
            infoFile_ = std::move(name);
            LoadModelInfo();
        }
        SetModifiedFlag();
    }
    std::int32_t GetSensorCount() const { return sensorCount_; }
    void SetSensorCount(std::int32_t value) {
        // Each sensor is an input pin after the first two, and the host keeps no pin beyond kMaxPins.
        sensorCount_ = std::clamp(value, 1, jov::kMaxPins - kFirstSensor + 1);
        RebuildPins();
        // This follows RebuildPins because that method reads pinsBuilt_ as the old count to find
        // the pins that have gone.
        pinsBuilt_ = sensorCount_;
        if (!IsOperatorInstance())
            FireComponentGeometry(UniqueIdent(), left_, top_, WindowRect().Width(), WindowRect().Height());
        {
            std::lock_guard lock(shared_.mutex);
            // The sensors that remain keep their position and value; a larger count adds default
            // ones at the end.
            shared_.sensors.resize(static_cast<std::size_t>(sensorCount_));
            shared_.reassign = true;
        }
        Invalidate();
        SetModifiedFlag();
    }
    tv::VBool GetSensorVisibility() const { return tv::VBool(showSensors_); }
    void SetSensorVisibility(tv::VBool v) { SetShown(showSensors_, v); }
    float GetSensorSize() const { return sensorSize_; }
    void SetSensorSize(float v) {
        sensorSize_ = std::clamp(v, 0.1f, 100.0f);
        Invalidate();
        SetModifiedFlag();
    }
    float GetMaxSensorVal() const { return maxValue_; }
    void SetMaxSensorVal(float v) {
        // The maximum cannot fall below the minimum: with a minimum of 0, setting -3 stores 0.
        // Equal limits are possible.
        maxValue_ = v <= minValue_ ? minValue_ : v;
        RecolourAll();
        SetModifiedFlag();
    }
    float GetMinSensorVal() const { return minValue_; }
    void SetMinSensorVal(float v) {
        // The limit depends on the present maximum, so the order of setting matters. From 0 ... 1,
        // setting the minimum to 5 first stores 1; setting the maximum to 10 first lets the 5
        // through.
        minValue_ = v >= maxValue_ ? maxValue_ : v;
        RecolourAll();
        SetModifiedFlag();
    }
    float GetSpotSizeProcent() const { return static_cast<float>(shared_.spotPercent); }
    void SetSpotSizeProcent(float v) {
        // The percentage lies in the scene shared with the workers, hence the lock. It is kept as
        // a whole number, so 12.7 is read back as 12.
        std::lock_guard lock(shared_.mutex);
        // A NaN has no place in the range: it stores 0, as a value below one does.
        shared_.spotPercent = tv::TruncateToInt32Saturated(std::clamp(v, 0.1f, 100.0f));
        SetModifiedFlag();
    }
    std::int32_t GetLightCount() const { return lightCount_; }
    void SetLightCount(std::int32_t v) {
        lightCount_ = std::clamp(v, 1, kMaxLights);
        {
            std::lock_guard lock(shared_.mutex);
            const Bounds& b = shared_.scene.bounds;
            // Lights are dropped from the end, so the first ones keep their places.
            while (shared_.lights.size() > static_cast<std::size_t>(lightCount_))
                shared_.lights.pop_back();
            // A new light goes to twice the upper corner of the model's bounds: for a corner at
            // 10, 20, 5 it stands at 20, 40, 10.
            while (shared_.lights.size() < static_cast<std::size_t>(lightCount_))
                shared_.lights.push_back({{2 * b.max[0], 2 * b.max[1], 2 * b.max[2]}, kAddedLightColour});
        }
        Invalidate();
        SetModifiedFlag();
    }
    tv::VBool GetLightVisibility() const { return tv::VBool(showLights_); }
    void SetLightVisibility(tv::VBool v) { SetShown(showLights_, v); }
    QString GetSavePictureFile() const { return pictureFile_; }
    void SetSavePictureFile(QString v) {
        pictureFile_ = std::move(v);
        SetModifiedFlag();
    }
    tv::VBool GetPointLight() const { return tv::VBool(pointLight_); }
    void SetPointLight(tv::VBool v) { SetShown(pointLight_, v); }
    std::int32_t GetLightDiffuseColor() const { return static_cast<std::int32_t>(diffuse_); }
    void SetLightDiffuseColor(std::int32_t v) {
        diffuse_ = static_cast<std::uint32_t>(v);
        SetModifiedFlag();
    }
    std::int32_t GetLightSpecularColor() const { return static_cast<std::int32_t>(specular_); }
    void SetLightSpecularColor(std::int32_t v) {
        specular_ = static_cast<std::uint32_t>(v);
        SetModifiedFlag();
    }

    bool HasAppearance() const override { return IsOperatorInstance(); }
    bool TakesFocus() const override { return true; }

    void OnDraw(QPainter& painter, const tv::Rect& bounds) override {
        if (!IsOperatorInstance()) return;
        painter.drawImage(QRect(0, 0, bounds.Width(), bounds.Height()),
                          ViewImage(bounds.Width(), bounds.Height(), painter.device()->devicePixelRatioF()));
    }

    bool OnMouse(const tv::MouseInput& in) override {
        if (!IsOperatorInstance()) return false;
        using Type = tv::MouseInput::Type;
        if (in.type == Type::Press && in.button == tv::button::kLeft) {
            dragging_ = true;
            arcball_.Begin(in.x, in.y);
            return true;
        }
        if (in.type == Type::Move && dragging_) {
            arcball_.Drag(in.x, in.y);
            Invalidate();
            return true;
        }
        // A left release ends the drag and also picks, even after a rotation. Both selections are
        // cleared before the pick, so a click beside the sensors leaves nothing selected and the
        // move keys then shift the whole model.
        if (in.type == Type::Release && in.button == tv::button::kLeft) {
            dragging_ = false;
            selectedSensor_ = -1;
            selectedLight_ = -1;
            selectedSensor_ = PickSensor(in.x, in.y);
            Invalidate();
            return true;
        }
        // Ctrl must be the sole modifier and no mouse button may be down; any other wheel turn is
        // left to the caller.
        if (in.type == Type::Wheel && in.modifiers == tv::modifier::kControl && in.buttons == 0) {
            wheelDelta_ = in.wheel;
            // A turn during a running zoom replaces wheelDelta_ for the steps still to come but
            // starts no second timer and adds no steps.
            if (zoomIdle_) {
                zoomIdle_ = false;
                zoomTicks_ = 0;
                SetTimer(kZoomTimer, kZoomPeriod);
            }
            return true;
        }
        return false;
    }

    bool OnKey(const tv::KeyInput& in) override {
        if (!IsOperatorInstance()) return false;
        // Letters act on the press; digits, space and the move keys act after this branch, on the
        // release. The method returns false even for keys it uses, so the caller may handle them
        // as well.
        if (in.type == tv::KeyInput::Type::Press) {
            if (in.key == tv::key::kControl) ctrlHeld_ = true;
            if (in.key == 'L') {
                lightMode_ = true;
                selectedSensor_ = -1;
                Invalidate();
            }
            if (in.key == 'S') {
                sensorMode_ = true;
                selectedLight_ = -1;
                Invalidate();
            }
            return false;
        }
        if (in.key >= '0' && in.key <= '9') TypeDigit(static_cast<char>(in.key));
        if (in.key == tv::key::kSpace) {
            std::lock_guard lock(shared_.mutex);
            shared_.allCorners = !shared_.allCorners;
            shared_.reassign = true;
        }
        if (in.key == tv::key::kSpace) Invalidate();
        if (auto step = MoveOfKey(in.key)) Move(*step);
        if (in.key == tv::key::kControl) ctrlHeld_ = false;
        return false;
    }

private:
    // Sensor pins follow the two fixed ones, so the sensor with index 0 is on pin 3 and index k on
    // pin k + 3.
    enum Pin { kSavePicture = 1, kManager = 2, kFirstSensor = 3 };

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("3D-Моделирование"));
        ApplyStandardSize(115, 52, 400, 400, true);
        // Going through the setter brings the count, the pins and the sensor list into agreement
        // from the start.
        SetSensorCount(1);
    }

    std::int32_t connectionInfo(std::int32_t ownWindow, std::int32_t ownPin, std::int32_t peerWindow,
                                std::int32_t peerPin) override {
        const std::int32_t result = CJovBasicOle::connectionInfo(ownWindow, ownPin, peerWindow, peerPin);
        if (pinsBuilt_ != sensorCount_) {
            RebuildPins();
            pinsBuilt_ = sensorCount_;
        }
        return result;
    }

    void RefreshData(const tv::Arrival& in) override {
        // A value of 1 saves a picture each time it arrives; 0 does nothing.
        if (in.pin == kSavePicture && in.bits == 1) {
            if (IsOperatorInstance()) SaveSnapshot();
        } else if (in.kind == jov::kind::kFloat) {
            // Pin 3 gives index 0. A float on a lower pin gives a negative index, which
            // SetSensorValue ignores.
            SetSensorValue(in.pin - kFirstSensor, in.AsFloat());
        }
        CJovBasicOle::RefreshData(in);
    }

    void OnSize(int type, int cx, int cy) override {
        CJovBasicOle::OnSize(type, cx, cy);
        if (!IsOperatorInstance()) return;
        client_ = {0, 0, cx, cy};
        arcball_.SetBounds(cx, cy);
        // Red is in the lowest byte of the colour, then green, then blue: 0xFF8000 gives red 0,
        // green 128 / 255 and blue 1.
        clearColour_ = {static_cast<float>(backColor_ & 0xFF) / 255, static_cast<float>(backColor_ >> 8 & 0xFF) / 255,
                        static_cast<float>(backColor_ >> 16 & 0xFF) / 255, 1};
        Invalidate();
    }

    void OnClose() override {
        if (IsOperatorInstance()) {
            // The layout is saved first because it is read from the sensors, the lights and the
            // view state.
            SaveModelInfo();
            // Stop is called before the lock is taken: a worker waiting for the mutex could not
            // finish while this thread held it and waited for the worker.
            life_.Stop();
            std::lock_guard lock(shared_.mutex);
            shared_.model.Clear();
            shared_.scene.Clear();
            shared_.loaded = false;
            gl_.reset();
        }
        CJovBasicOle::OnClose();
    }

    tv::LResult WindowProc(tv::Message m, tv::WParam wParam, tv::LParam lParam) override {
        switch (m) {
            case message::kZoomStep:
                depthPercent_ = ZoomStep(depthPercent_, wheelDelta_);
                Invalidate();
                return 0;
            case message::kZoomDone:
                if (IsOperatorInstance()) zoomIdle_ = true;
                return 0;
            case message::kRedraw:
            case message::kSpotsChanged:
                if (IsOperatorInstance()) Invalidate();
                return 0;
            case message::kUnloaded:
                // An answer from an older reload is dropped. If a second name is set before the
                // first unload has answered, generation_ is 2 when the message with 1 arrives, and
                // just the newer one starts a load of pendingPath_.
                if (wParam == generation_) life_.Load(Handle(), generation_, pendingPath_);
                return 0;
            case message::kLoaded:
                // The same test keeps the result of an outdated load from being taken for the
                // current model.
                if (wParam == generation_) OnLoaded(lParam != 0);
                return 0;
            default:
                return CJovBasicOle::WindowProc(m, wParam, lParam);
        }
    }

    void OnTimer(std::uint32_t id) override {
        if (id == kZoomTimer) {
            // Ticks 1 to 10 each send a step, and tick 10 also stops the timer. The step is sent
            // ahead of kZoomDone, so a new zoom can begin only after the tenth.
            if (++zoomTicks_ <= kZoomSteps) SendMessage(message::kZoomStep);
            if (zoomTicks_ >= kZoomSteps) {
                KillTimer(kZoomTimer);
                SendMessage(message::kZoomDone);
            }
            return;
        }
        CJovBasicOle::OnTimer(id);
    }

    // Pins: "Сохранить", the property manager's, then one input for each sensor.
    void RebuildPins() {
        const std::int32_t n = sensorCount_;
        RemoveAllPins();
        using jov::PinType;
        // The save pin stands at 1 / rows and sensor k at (k + 1) / rows. With three sensors there
        // are five rows: the save pin is at 1/5 and the sensors are at 2/5, 3/5 and 4/5.
        const float rows = static_cast<float>(n + 2);
        AddPin(jov::Input(kSavePicture, PinType::IN_BOOL, "Сохранить", "Сохранить картинку в *.BMP файл")
                   .At(1 / rows)
                   .Kind(jov::kind::kInteger)
                   .Flags(true, false));
        AddPropertyManagerPin();
        for (std::int32_t k = 1; k <= n; ++k) {
            // The byte arrays need names of their own because constData() points into them and
            // must stay valid during the call below.
            const QByteArray name = "Данные " + QByteArray::number(k);
            const QByteArray description = "Данные для датчика " + QByteArray::number(k);
            AddPin(jov::Input(k + 2, PinType::IN_SIGNAL, name.constData(), description.constData())
                       .At(static_cast<float>(k + 1) / rows)
                       .Kind(jov::kind::kFloat)
                       .Flags(false, false));
        }
        if (!IsOperatorInstance()) {
            // One sensor gives 52, the height OnCreate sets, and each further sensor adds 16.
            SetHeight(static_cast<std::uint32_t>(16 * n + 36));
            height_ = 16 * n + 36;
        }
        // Pin numbers no longer used are told to the host as empty records.
        if (!IsOperatorInstance() && UniqueIdent() != 0 && pinsBuilt_ > n) {
            // Going from five sensors to two, the loop covers numbers 2 to 7, though pins 2 to 4
            // are still in use. PublishPins must therefore come after it, to tell the host about
            // those again.
            for (std::int32_t j = n; j <= pinsBuilt_ + 2; ++j)
                tv::Fire(*this, jov::event::kContactPinInformation, UniqueIdent(), j, QString(), QString(), 0.0f, 0.0f,
                         std::int32_t{0}, std::int32_t{0}, std::int32_t{0}, tv::VBool(false), tv::VBool(false));
        }
        PublishPins();
    }

    void SetShown(bool& flag, tv::VBool v) {
        flag = v.raw != 0;
        // Outside a run CurrentFrame shows sensors and lights whatever their flags say, so a
        // repaint for those two flags would change nothing.
        if (RunFlag()) Invalidate();
        SetModifiedFlag();
    }

    // Sensor values and colours.
    void SetSensorValue(std::int32_t index, float value) {
        std::lock_guard lock(shared_.mutex);
        // The index is tested under the lock because the list can change its length. Values for
        // sensors that do not exist are dropped.
        if (index < 0 || static_cast<std::size_t>(index) >= shared_.sensors.size()) return;
        // No repaint is asked for here; the view is redrawn when kSpotsChanged arrives.
        SetSpotValue(shared_.sensors[static_cast<std::size_t>(index)], value, minValue_, maxValue_);
    }

    void RecolourAll() {
        {
            std::lock_guard lock(shared_.mutex);
            // The stored values are set again so that their colours follow the new limits without
            // waiting for new data.
            for (SensorSpot& s : shared_.sensors)
                SetSpotValue(s, s.value, minValue_, maxValue_);
            shared_.reassign = true;
        }
        Invalidate();
    }

    // The model's life: unload on a worker, then load on another, then the spot rounds until the next unload.
    void StartModelReload(const QString& path) {
        // Raising the number first makes any answer still on its way from an earlier reload
        // outdated.
        ++generation_;
        loadFailed_ = false;
        // This hides the model at once and also keeps Move away from the points while a worker may
        // be removing them.
        shared_.loaded = false;
        shared_.unloading = true;
        // The path is kept until kUnloaded comes back, since the load begins there.
        pendingPath_ = path;
        life_.Unload(Handle(), generation_);
        Invalidate();
    }

    void OnLoaded(bool read) {
        Invalidate();
        if (!read) {
            // A file that is no model leaves the view without one.
            loadFailed_ = true;
            return;
        }
        {
            std::lock_guard lock(shared_.mutex);
            if (applyOffset_) {
                // The points come from the file without the kept shift, so it is added here. The
                // sensors are left alone: Move changes their positions directly, and they are
                // saved with the shift already in them.
                for (Vec3& p : shared_.scene.positions)
                    for (std::size_t i = 0; i < 3; ++i)
                        p[i] += offset_[i];
                applyOffset_ = false;
            }
            shared_.reassign = true;
        }
        shared_.loaded = true;
        life_.StartSpotRounds(Handle());
    }

    bool ModelShown() const {
        // The file is looked for on each call, so a model whose file has been deleted is no longer
        // shown, although its scene is still in memory.
        return shared_.loaded && !shared_.unloading && tv::FileExists(tv::MakeFullPath(modelFile_));
    }

    QString PlaceholderText() const {
        // Unloading is tested first because it goes on whether or not the new file is there. A
        // missing or failed file comes next; what remains is a load under way.
        if (shared_.unloading) return kUnloadingText;
        if (!tv::FileExists(tv::MakeFullPath(modelFile_)) || loadFailed_) return kLoadText;
        return kLoadingText;
    }

    // The frame points into shared_ and copies neither the scene nor the lists, so the caller must
    // hold the mutex until it has finished with the frame, as ViewImage and PickSensor do.
    Frame CurrentFrame() const {
        Frame f;
        f.scene = &shared_.scene;
        f.sensors = &shared_.sensors;
        f.lights = &shared_.lights;
        f.arcball = &arcball_;
        f.lightCount = lightCount_;
        f.pointLight = pointLight_;
        f.lightColour = diffuse_;
        // Outside a run sensors and lights are shown regardless of the properties, so that they
        // can be seen while being placed.
        f.showSensors = showSensors_ || !RunFlag();
        f.showLights = showLights_ || !RunFlag();
        f.sensorSize = sensorSize_;
        f.meanExtent = shared_.meanExtent;
        // A selection can outlast a shortened list: index 4 in a list of three becomes -1, no
        // selection.
        f.selectedSensor = ValidIndex(selectedSensor_, shared_.sensors.size());
        f.selectedLight = ValidIndex(selectedLight_, shared_.lights.size());
        f.depthPercent = depthPercent_;
        f.clearColour = clearColour_;
        return f;
    }

    static int ValidIndex(int index, std::size_t size) {
        return index >= 0 && static_cast<std::size_t>(index) < size ? index : -1;
    }

    // What the view shows at this size: the model, or the placeholder that tells why there is none.
    QImage ViewImage(int width, int height, qreal ratio) {
        // At least one pixel each way, so that a view without size still gives a valid image.
        width = std::max(1, width);
        height = std::max(1, height);
        if (ModelShown()) {
            QString why;
            if (GlView::Available(&why)) {
                // The renderer is made at the first need, by a draw or a pick, and once OpenGL is
                // known to be available.
                if (!gl_) gl_ = std::make_unique<GlView>();
                std::lock_guard lock(shared_.mutex);
                QImage image = gl_->Render(CurrentFrame(), width, height, ratio);
                // An empty image falls through to the grey placeholder, as missing OpenGL does.
                if (!image.isNull()) return image;
            }
            return PlaceholderImage(width, height, ratio, why, QColor(0xC0, 0xC0, 0xC0), QColor(0x20, 0x20, 0x20), 10);
        }
        return PlaceholderImage(width, height, ratio, PlaceholderText(), QColor(0x5A, 0x5A, 0x5A),
                                QColor(0x14, 0x14, 0x80), 18);
    }

    int PickSensor(int x, int y) {
        if (!ModelShown() || !GlView::Available()) return -1;
        if (!gl_) gl_ = std::make_unique<GlView>();
        std::lock_guard lock(shared_.mutex);
        // The pick uses the client size without the device ratio, in the same units as the mouse
        // position.
        const int name = gl_->Pick(CurrentFrame(), client_.Width(), client_.Height(), x, y);
        // A light is no sensor, and a name beyond the list selects nothing.
        return name < kLightNameBase ? ValidIndex(name, shared_.sensors.size()) : -1;
    }

    // Keys: numbers select a sensor or a light, the arrows and numpad plus and minus move.
    void TypeDigit(char digit) {
        const tv::Clock::Ms now = tv::Clock::Now();
        // This is worked out before lastDigit_ changes, so the sensor and the light number treat
        // the digit alike.
        const bool follows = now - lastDigit_ <= kDigitPause;
        auto select = [&](QString& digits, int& selected, std::size_t size) {
            digits = follows ? digits + QLatin1Char(digit) : QString(QLatin1Char(digit));
            const int n = digits.toInt();
            // Typed numbers count from 1. "1" and then "2" within 250 ms make 12 and select index
            // 11; after a longer pause the "2" alone selects index 1. Zero and numbers beyond the
            // list select nothing.
            selected = n > 0 && static_cast<std::size_t>(n) <= size ? n - 1 : -1;
        };
        std::lock_guard lock(shared_.mutex);
        if (sensorMode_ && !shared_.sensors.empty()) {
            select(sensorDigits_, selectedSensor_, shared_.sensors.size());
            lastDigit_ = now;
        }
        if (lightMode_ && !shared_.lights.empty()) {
            select(lightDigits_, selectedLight_, shared_.lights.size());
            lastDigit_ = now;
        }
        Invalidate();
    }

    // Gives a direction of length one, which Move scales; plus goes towards negative z and minus
    // towards positive z.
    std::optional<Vec3> MoveOfKey(int key) const {
        switch (key) {
            case tv::key::kLeft:
                return Vec3{-1, 0, 0};
            case tv::key::kUp:
                return Vec3{0, 1, 0};
            case tv::key::kRight:
                return Vec3{1, 0, 0};
            case tv::key::kDown:
                return Vec3{0, -1, 0};
            case tv::key::kAdd:
                return Vec3{0, 0, -1};
            case tv::key::kSubtract:
                return Vec3{0, 0, 1};
            default:
                return std::nullopt;
        }
    }

    void Move(const Vec3& direction) {
        {
            std::lock_guard lock(shared_.mutex);
            const int sensor = ValidIndex(selectedSensor_, shared_.sensors.size());
            const int light = ValidIndex(selectedLight_, shared_.lights.size());
            // Steps are cut to whole numbers. A sensor moves by half its radius setting, so the
            // default 2.5 gives 1. A light or the model moves by 1 with Ctrl and otherwise by a
            // fortieth of the mean extent: 210 gives 5.
            const float s = sensor >= 0 ? std::trunc(sensorSize_ * 0.5f)
                                        : (ctrlHeld_ ? 1.0f : std::trunc(shared_.meanExtent * 0.025f));
            const Vec3 v{direction[0] * s, direction[1] * s, direction[2] * s};
            auto add = [&v](Vec3& p) {
                for (std::size_t i = 0; i < 3; ++i)
                    p[i] += v[i];
            };
            // A selected sensor takes precedence over a selected light; with neither, the model
            // moves together with its sensors, while the lights stay.
            if (sensor >= 0) {
                add(shared_.sensors[static_cast<std::size_t>(sensor)].position);
            } else if (light >= 0) {
                add(shared_.lights[static_cast<std::size_t>(light)].position);
            } else {
                // The shift is summed up even with no model loaded, so that OnLoaded can apply it
                // to the points and SaveModelInfo can keep it.
                add(offset_);
                if (shared_.loaded)
                    for (Vec3& p : shared_.scene.positions)
                        add(p);
                for (SensorSpot& spot : shared_.sensors)
                    add(spot.position);
            }
            shared_.reassign = true;
        }
        Invalidate();
    }

    // The model-info file.
    void LoadModelInfo() {
        // Cleared before any test, so a missing or unreadable file leaves it false and
        // SaveModelInfo will not overwrite a file that is there.
        infoReadable_ = false;
        if (!IsOperatorInstance()) return;
        const QString path = tv::MakeFullPath(infoFile_);
        if (!tv::FileExists(path)) return;
        // CurrentInfo takes the mutex itself, so it is called before the lock below.
        std::optional<ModelInfo> info = ReadModelInfo(path, CurrentInfo());
        if (!info) return;
        infoReadable_ = true;
        {
            std::lock_guard lock(shared_.mutex);
            offset_ = info->offset;
            depthPercent_ = info->depthPercent;
            rotateX_ = info->rotateX;
            rotateY_ = info->rotateY;
            arcball_.SetCurrent(info->rotation);
            // The lists are replaced as a whole, so the numbers of sensors and lights come from
            // the file.
            shared_.sensors.clear();
            for (const Vec3& p : info->sensors)
                shared_.sensors.push_back({p, 255, 0});
            shared_.lights.clear();
            for (const Vec3& p : info->lights)
                shared_.lights.push_back({p, kReadLightColour});
            shared_.reassign = true;
        }
        Invalidate();
    }

    // Returns a copy made under the lock, so the file can be written without holding up the
    // workers.
    ModelInfo CurrentInfo() {
        std::lock_guard lock(shared_.mutex);
        ModelInfo info;
        info.offset = offset_;
        info.depthPercent = depthPercent_;
        info.rotateX = rotateX_;
        info.rotateY = rotateY_;
        info.rotation = arcball_.Current();
        for (const SensorSpot& s : shared_.sensors)
            info.sensors.push_back(s.position);
        for (const LightRecord& l : shared_.lights)
            info.lights.push_back(l.position);
        return info;
    }

    void SaveModelInfo() {
        // Without a name there is nowhere to save. With one, a file that does not exist yet is
        // created, while an existing one must have been read first.
        if (infoFile_.isEmpty()) return;
        const QString path = tv::MakeFullPath(infoFile_);
        // An existing file that could not be read as ours is someone else's, or damaged: it stays as it is.
        if (QFileInfo::exists(tv::NativePath(path)) && !infoReadable_) return;
        if (QString error; !WriteModelInfo(path, CurrentInfo(), &error))
            ReportFailure(tv::FileNotWrittenText(path, error));
    }

    // The picture on pin 1: the view as it is now, ten pixels wider and higher, as a 24-bit BMP.
    void SaveSnapshot() {
        const int width = client_.Width() + 10, height = client_.Height() + 10;
        // The image is taken before the file question, so it shows the view at the moment of the
        // signal and not when the question is answered. The ratio 1.0 gives one pixel per client
        // unit on any screen. With no model shown, the placeholder is what gets saved.
        const QImage view = ViewImage(client_.Width(), client_.Height(), 1.0);
        if (pictureFile_.isEmpty()) {
            tv::FileQuestion question;
            question.fileName = QStringLiteral("Изображение модели.bmp");
            question.filter = QStringLiteral("Изображение модели (*.bmp);;Все файлы (*)");
            question.defaultSuffix = QStringLiteral("bmp");
            // The chosen name is kept, so later pictures go to the same file without a question. A
            // cancelled question leaves it empty, and nothing is saved.
            if (auto chosen = tv::Questions::Current().SaveFile(Handle(), question)) pictureFile_ = *chosen;
        }
        if (pictureFile_.isEmpty()) return;
        // No message is shown for a picture that could not be written; the event log keeps it.
        const QString path = tv::NativePath(pictureFile_);
        if (QString error; !tv::WriteFileSafely(path, BmpOf(view, width, height), &error))
            ReportFailure(tv::FileNotWrittenText(path, error));
    }

    // Properties.
    QString modelFile_, infoFile_, pictureFile_;
    std::int32_t sensorCount_ = 1;
    // The sensor count of the pins last built; RebuildPins needs it as the old count.
    std::int32_t pinsBuilt_ = 0;
    bool showSensors_ = true, showLights_ = true;
    float sensorSize_ = 2.5f;
    float maxValue_ = 1.0f, minValue_ = 0.0f;
    std::int32_t lightCount_ = 1;
    bool pointLight_ = true;
    std::uint32_t diffuse_ = 0xFFFFFF, specular_ = 0xFFFFFF;

    // Scene and input state of this view (the rotation too: every view turns on its own).
    Arcball arcball_;
    // The sum of the moves of the whole model, kept in the model-info file.
    Vec3 offset_{};
    bool applyOffset_ = true;
    float depthPercent_ = kDefaultDepthPercent;
    float rotateX_ = 0, rotateY_ = 0;
    tv::Rect client_;
    std::array<float, 4> clearColour_{0.75f, 0.75f, 0.75f, 1};
    // Light 0 counts as selected from the start, so once there is a light the move keys act on it
    // until a click or S clears the selection.
    int selectedSensor_ = -1, selectedLight_ = 0;
    bool ctrlHeld_ = false, sensorMode_ = false, lightMode_ = false;
    QString sensorDigits_, lightDigits_;
    // Far enough back that the first digit starts a new number.
    tv::Clock::Ms lastDigit_ = -1000000;
    bool dragging_ = false;
    int wheelDelta_ = 0;
    bool zoomIdle_ = true;
    int zoomTicks_ = 0;
    bool infoReadable_ = false;  // the model-info file was read as ours
    QString pendingPath_;
    // Goes out with each reload and is compared when the workers answer.
    std::uint64_t generation_ = 0;
    bool loadFailed_ = false;
    std::unique_ptr<GlView> gl_;

    // Last, so that the workers are joined before anything they use goes.
    SharedScene shared_;
    ModelLife life_{shared_, {message::kUnloaded, message::kLoaded, message::kSpotsChanged}};
};

JOV_COMPONENT(CJOVGLModelViewCtrl, {.progId = "JOV.JOVGLModelView.1",
                                    .name = "3D-Моделирование",
                                    .group = jov::Group::Chart,
                                    .icon = "3D",
                                    .inOperate = true,
                                    .help = "Показывает 3D-модель с датчиками, цвет которых следует их значениям",
                                    .classId = "{602E7ABB-F91D-4274-AAF4-AE8C4EC29C74}"})
