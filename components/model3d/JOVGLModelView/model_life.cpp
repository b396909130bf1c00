// The life of the 3D model view's model on workers.
#include "components/model3d/JOVGLModelView/model_life.h"

#include "platform/window/post.h"

namespace jov::model3d {
namespace {

// The pause between two spot rounds, on the clock.
constexpr std::chrono::milliseconds kSpotPeriod{1000};

}  // namespace

void ModelLife::Unload(tv::WindowHandle view, std::uint64_t generation) {
    // The unload waits for the spot worker and any load still reading before it frees what they use; the view
    // starts neither of them again until it hears that the unload is over.
    unload_.Start([this, view, generation](std::stop_token) {
        spotWorker_.Stop();
        load_.Stop();
        {
            std::lock_guard lock(shared_.mutex);
            shared_.model.Clear();
            shared_.scene.Clear();
            shared_.unloading = false;
        }
        tv::PostMessage(view, messages_.unloaded, generation);
    });
}

void ModelLife::Load(tv::WindowHandle view, std::uint64_t generation, QString path) {
    load_.Start([this, view, generation, path = std::move(path)](std::stop_token) {
        ModelData model;
        Scene scene;
        const bool read = C3dsReader().Read(model, path);
        if (read) BuildScene(model, scene);
        {
            std::lock_guard lock(shared_.mutex);
            shared_.model = std::move(model);
            shared_.scene = std::move(scene);
        }
        tv::PostMessage(view, messages_.loaded, generation, read ? 1 : 0);
    });
}

void ModelLife::StartSpotRounds(tv::WindowHandle view) {
    spotWorker_.Start([this, view](std::stop_token stop) { SpotRounds(stop, view); });
}

void ModelLife::SpotRounds(std::stop_token stop, tv::WindowHandle view) {
    float diagonal = 0;
    {
        std::lock_guard lock(shared_.mutex);
        const Extents extents = ExtentsOf(shared_.scene.bounds);
        shared_.meanExtent = extents.Mean();
        diagonal = extents.Diagonal();
    }
    do {
        {
            std::lock_guard lock(shared_.mutex);
            if (shared_.reassign) {
                if (AssignCovers(shared_.scene, shared_.sensors, static_cast<float>(shared_.spotPercent), diagonal,
                                 shared_.allCorners, stop))
                    shared_.reassign = false;
            } else {
                ColourCovered(shared_.scene, shared_.sensors, stop);
            }
        }
        tv::PostMessage(view, messages_.spotsChanged);
    } while (tv::Worker::Wait(stop, kSpotPeriod));
}

void ModelLife::Stop() {
    unload_.Stop();
    load_.Stop();
    spotWorker_.Stop();
}

}  // namespace jov::model3d
