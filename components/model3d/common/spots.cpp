// Sensor colours, the spot worker's rounds and the model-info file.
#include "components/model3d/common/spots.h"

#include "platform/files/numbers.h"
#include "platform/files/paths.h"
#include "platform/files/safe_write.h"

#include <QFile>

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

namespace jov::model3d {
namespace {

// Clamping comes before the cast because converting a double outside the target's range to an
// unsigned integer is undefined. The fraction is cut off, not rounded.
std::uint32_t Rgb(double r, double g, double b) {
    auto byte = [](double v) { return static_cast<std::uint32_t>(std::clamp(v, 0.0, 255.0)); };
    return byte(r) | byte(g) << 8 | byte(b) << 16;
}

// Square-root ramp from 0 to 255 for s from 0 to 1, steep at the dark end: s = 0.25 gives 255.9 *
// 0.5 = 127.95, so 127. The max keeps a negative s out of sqrt, and s = 1 gives exactly 255.
double Channel(double s) {
    return std::trunc(255.9 * std::sqrt(std::max(0.0, s)));
}

}  // namespace

std::uint32_t ValueToColour(double t) {
    const double s = 5 * t;
    // Written as a negation so that NaN, which fails every comparison, is caught here together
    // with negatives. t = 1 gives s = 5 and also returns here, so the switch sees only 0 to 4.
    if (!(s >= 0) || s >= 5) return Rgb(255, 0, 0);
    switch (static_cast<int>(s)) {
        case 0:
            return Rgb(0, 0, Channel(s));
        case 1:
            return Rgb(0, Channel(s - 1), 255);
        case 2:
            // Falling ramps count down from the end of their band, which keeps the scale
            // continuous: s = 2 gives blue 255, the cyan that case 1 ends on. For t = 0.5, s is
            // 2.5 and Channel(0.5) is 180, so the result is (0, 255, 180).
            return Rgb(0, 255, Channel(3 - s));
        case 3:
            return Rgb(Channel(s - 3), 255, 0);
        default:
            return Rgb(255, Channel(5 - s), 0);
    }
}

void SetSpotValue(SensorSpot& spot, float value, float min, float max) {
    spot.value = std::max(std::min(value, max), min);
    // A value of 30 on 20 to 40 gives t = 0.5. When min equals max this is 0/0, a NaN, which
    // ValueToColour turns into red.
    const float t = (spot.value - min) / (max - min);
    spot.colour = ValueToColour(static_cast<double>(t));
}

bool AssignCovers(Scene& scene, const std::vector<SensorSpot>& sensors, float spotPercent, float diagonal,
                  bool allCorners, std::stop_token stop) {
    const float reach = spotPercent * diagonal / 100;
    for (std::size_t i = 0; i < scene.CornerCount(); ++i) {
        // Checked before the corner is touched, so a stopped round leaves each corner with either
        // its complete new list or its old one.
        if (stop.stop_requested()) return false;
        CornerCover& cover = scene.covers[i];
        cover.sensors.clear();
        const Vec3& p = scene.positions[i];
        for (std::size_t j = 0; j < sensors.size(); ++j) {
            const Vec3& s = sensors[j].position;
            const float d = std::sqrt((p[0] - s[0]) * (p[0] - s[0]) + (p[1] - s[1]) * (p[1] - s[1]) +
                                      (p[2] - s[2]) * (p[2] - s[2]));
            if (allCorners || d <= reach) {
                cover.sensors.push_back(static_cast<std::int32_t>(j));
                // Set here and not reset when the list is cleared: a corner that loses its last
                // sensor is still visited by ColourCovered, which turns it white instead of
                // leaving the old sensor colour.
                cover.covered = true;
            }
        }
    }
    return true;
}

bool ColourCovered(Scene& scene, const std::vector<SensorSpot>& sensors, std::stop_token stop) {
    for (std::size_t i = 0; i < scene.CornerCount(); ++i) {
        if (stop.stop_requested()) return false;
        const CornerCover& cover = scene.covers[i];
        if (!cover.covered) continue;
        Vec3 sum{};
        int n = 0;
        for (std::int32_t j : cover.sensors) {
            // The cover lists may date from a round with more sensors. A skipped index does not
            // raise n either, so the mean is taken over the sensors that still exist.
            if (j < 0 || static_cast<std::size_t>(j) >= sensors.size()) continue;
            const std::uint32_t c = sensors[static_cast<std::size_t>(j)].colour;
            sum[0] += static_cast<float>(c & 0xFF) / 255;
            sum[1] += static_cast<float>(c >> 8 & 0xFF) / 255;
            sum[2] += static_cast<float>(c >> 16 & 0xFF) / 255;
            ++n;
        }
        // White stands when no index was usable, which also avoids dividing by zero. One red and
        // one blue sensor give (0.5, 0, 0.5).
        Vec3 colour{1, 1, 1};
        if (n > 0) colour = {sum[0] / n, sum[1] / n, sum[2] / n};
        // A sensor at the bottom of its range is pure black, so a corner covered only by such
        // sensors shows white. The test is exact; any non-zero channel keeps the mean.
        if (colour == Vec3{0, 0, 0}) colour = {1, 1, 1};
        scene.colours[i] = colour;
        if (colour != scene.previousColours[i]) scene.previousColours[i] = colour;
    }
    return true;
}

namespace {

// Indexed [row][column] like Mat3 and shared by the reader and the writer, so both use the same
// attribute for a cell.
constexpr const char* kRotationNames[3][3] = {
    {"RotM00", "RotM01", "RotM02"}, {"RotM10", "RotM11", "RotM12"}, {"RotM20", "RotM21", "RotM22"}};

// Leaves the target alone when the attribute is missing or does not parse as a number. The
// caller's initial value is therefore the default.
void ReadFloat(const pugi::xml_node& node, const char* name, float& target) {
    const pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute) return;
    if (auto v = tv::ParseNumber(QString::fromUtf8(attribute.value()))) target = static_cast<float>(*v);
}

// Starts from zero, so a missing coordinate of a sensor or light reads as 0 and is not taken from
// the current settings.
Vec3 ReadPosition(const pugi::xml_node& node) {
    Vec3 p{};
    ReadFloat(node, "xCoord", p[0]);
    ReadFloat(node, "yCoord", p[1]);
    ReadFloat(node, "zCoord", p[2]);
    return p;
}

void WriteFloat(pugi::xml_node& node, const char* name, float value) {
    // The shortest text that reads back as the same float, in the C locale.
    char text[32];
    // to_chars writes no terminator, so one byte of the buffer is held back for it.
    const auto end = std::to_chars(text, text + sizeof text - 1, value).ptr;
    *end = '\0';
    node.append_attribute(name).set_value(text);
}

// The number is written for the file only; ReadModelInfo ignores it and takes the order of the
// elements.
void WritePosition(pugi::xml_node& node, std::size_t number, const Vec3& p) {
    node.append_attribute("number").set_value(static_cast<int>(number));
    WriteFloat(node, "xCoord", p[0]);
    WriteFloat(node, "yCoord", p[1]);
    WriteFloat(node, "zCoord", p[2]);
}

}  // namespace

std::optional<ModelInfo> ReadModelInfo(const QString& path, const ModelInfo& current) {
    QFile file(tv::NativePath(path));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.readAll();
    pugi::xml_document document;
    if (!document.load_buffer(bytes.constData(), static_cast<std::size_t>(bytes.size()))) return std::nullopt;
    const pugi::xml_node root = document.document_element();
    const pugi::xml_node info = root.first_child();
    if (!info || std::string_view(info.name()) != "Info") return std::nullopt;

    // Works on a copy, so the caller's settings stay as they were whatever the file holds.
    ModelInfo read = current;
    ReadFloat(info, "xCoord", read.offset[0]);
    ReadFloat(info, "yCoord", read.offset[1]);
    ReadFloat(info, "zCoord", read.offset[2]);
    ReadFloat(info, "PercentDepth", read.depthPercent);
    // A stored depth of 0 becomes 1 percent.
    read.depthPercent = std::max(read.depthPercent, kMinDepthPercent);
    ReadFloat(info, "gRotateX", read.rotateX);
    ReadFloat(info, "gRotateY", read.rotateY);
    for (std::size_t r = 0; r < 3; ++r)
        for (std::size_t c = 0; c < 3; ++c)
            ReadFloat(info, kRotationNames[r][c], read.rotation[r][c]);
    // Unlike the attributes, the lists do not fall back on the current ones: a file with no Sensor
    // elements yields no sensors.
    read.sensors.clear();
    read.lights.clear();
    for (pugi::xml_node child = info.first_child(); child; child = child.next_sibling()) {
        const std::string_view name = child.name();
        if (name == "Sensor") read.sensors.push_back(ReadPosition(child));
        if (name == "Light") read.lights.push_back(ReadPosition(child));
    }
    return read;
}

bool WriteModelInfo(const QString& path, const ModelInfo& info, QString* error) {
    pugi::xml_document document;
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version").set_value("1.0");
    declaration.append_attribute("encoding").set_value("UTF-8");
    pugi::xml_node root = document.append_child("Model");
    // Info has to stay the first child of the root, since ReadModelInfo looks nowhere else.
    pugi::xml_node node = root.append_child("Info");
    WriteFloat(node, "xCoord", info.offset[0]);
    WriteFloat(node, "yCoord", info.offset[1]);
    WriteFloat(node, "zCoord", info.offset[2]);
    WriteFloat(node, "PercentDepth", info.depthPercent);
    WriteFloat(node, "gRotateX", info.rotateX);
    WriteFloat(node, "gRotateY", info.rotateY);
    for (std::size_t r = 0; r < 3; ++r)
        for (std::size_t c = 0; c < 3; ++c)
            WriteFloat(node, kRotationNames[r][c], info.rotation[r][c]);
    for (std::size_t i = 0; i < info.sensors.size(); ++i) {
        pugi::xml_node sensor = node.append_child("Sensor");
        WritePosition(sensor, i + 1, info.sensors[i]);
    }
    for (std::size_t i = 0; i < info.lights.size(); ++i) {
        pugi::xml_node light = node.append_child("Light");
        WritePosition(light, i + 1, info.lights[i]);
    }
    // The document is serialised in memory first, so the file writer receives the complete text in
    // one call. The string must outlive that call because the view passed to it does not own the
    // bytes.
    std::ostringstream text;
    document.save(text, "\t", pugi::format_default, pugi::encoding_utf8);
    const std::string bytes = text.str();
    return tv::WriteFileSafely(tv::NativePath(path), QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())),
                               error);
}

}  // namespace jov::model3d
