// The life of the 3D model view's model on workers: an unload frees the old model, a read makes the new one, and the
// spot rounds then colour it once a second of the clock until the next unload. What the workers share with the view
// lies in one record under one mutex.
#pragma once

#include "components/model3d/common/model_3ds.h"
#include "components/model3d/common/spots.h"
#include "platform/window/handle.h"
#include "platform/window/messages.h"
#include "platform/window/worker.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace jov::model3d {

// The model and its corners, the sensors and lights and the request for new covers: all under `mutex`, but for the
// two flags.
struct SharedScene {
    std::mutex mutex;
    ModelData model;
    Scene scene;
    std::vector<SensorSpot> sensors;
    std::vector<LightRecord> lights;
    std::int32_t spotPercent = 10;  // of the model's diagonal
    bool reassign = false;          // the covers are to be assigned afresh
    bool allCorners = false;        // every sensor covers every corner
    float meanExtent = 0;           // of the model read last
    std::atomic<bool> loaded = false, unloading = false;
};

class ModelLife {
public:
    // What the workers post to the view's window: the unload is over (wParam: its generation), a read is over
    // (wParam: its generation, lParam: 1 when it read a model), a spot round is done.
    struct Messages {
        tv::Message unloaded, loaded, spotsChanged;
    };

    ModelLife(SharedScene& shared, Messages messages) : shared_(shared), messages_(messages) {}
    ~ModelLife() { Stop(); }
    ModelLife(const ModelLife&) = delete;
    ModelLife& operator=(const ModelLife&) = delete;

    // Waits for the spot rounds and any read still going, then frees the model; `unloading` falls when it is done.
    void Unload(tv::WindowHandle view, std::uint64_t generation);
    // Reads the model at `path` and builds its scene.
    void Load(tv::WindowHandle view, std::uint64_t generation, QString path);
    // Once a second: new covers when they are asked for, else a colour round.
    void StartSpotRounds(tv::WindowHandle view);
    void Stop();

private:
    void SpotRounds(std::stop_token stop, tv::WindowHandle view);

    SharedScene& shared_;
    const Messages messages_;
    tv::Worker spotWorker_, load_, unload_;
};

}  // namespace jov::model3d
