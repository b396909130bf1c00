// The settings sheet of the seismic event views: the sensors' coordinates and the wave speed of each station, the
// area of the map, the background image and, for the near events, the switch of the pair speeds.
#pragma once

#include "components/detectors/common/events/event_map.h"
#include "platform/window/handle.h"

#include <optional>
#include <vector>

namespace jov::detectors::events {

// What the sheet shows and changes; the stations' geometry is left as it was.
struct EventSettings {
    std::vector<seismo::StationRecord> stations;
    MapArea area;
    Background background;
    std::optional<bool> showSpeeds;  // shown as a check box when present
};

// The texts of one view's sheet. Each station's fields are numbered from `firstField`, sensor by sensor, x before
// y; the other fields follow the numbers given. The numbers name the fields' widgets.
struct EventSheetText {
    struct Station {
        QString title;
        QString speedLabel;
        int speedField;
    };
    std::vector<Station> stations;
    QString xLabel, yLabel;
    int firstField = 201;
    int areaField;        // Xmin, Ymin, Xmax, Ymax from here
    int useImageField;    // then the file name and the button
    QString speedsCheck;  // the pair speeds' check box
    int speedsField = 0;
};

// What the sheet edits of a station, from `edited` into `station`: the sensors' coordinates and the wave speed.
inline void TakeEditedStation(seismo::StationRecord& station, const seismo::StationRecord& edited) {
    for (std::size_t k = 0; k < station.sensors.size(); ++k) {
        station.sensors[k].x = edited.sensors[k].x;
        station.sensors[k].y = edited.sensors[k].y;
    }
    station.speed = edited.speed;
}

// Shows the sheet modally over the active window; the settings as confirmed, or nothing when it is cancelled.
// `owner` asks for the image file.
std::optional<EventSettings> EditEventSettings(const EventSettings& settings, const EventSheetText& text,
                                               tv::WindowHandle owner);

}  // namespace jov::detectors::events
