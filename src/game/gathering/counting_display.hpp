#pragma once

#include <optional>
#include <string>

#include <glm/glm.hpp>

#include "engine/behaviour.hpp"
#include "engine/colour.hpp"
#include "game/state/other_utilities.hpp"

namespace raft::engine {
class Label;
}

namespace raft::game {

// A rolling number on the label of its object: a new value is reached in one second at a
// constant speed, the text flashes an "up" or "down" colour while it changes, and it can
// swell while it counts.
class CountingDisplay : public engine::Behaviour {
  public:
    double changeSpeed = 0.0;
    double displayingValue = 0.0;
    double targetValue = 0.0;
    engine::Label* targetLabel = nullptr;
    std::string prefix;
    std::string suffix;
    bool addComma = false;
    bool changeColor = false;
    engine::Colour normalColor = engine::Colour::white();
    engine::Colour addColor = engine::Colour::white();
    engine::Colour minusColor = engine::Colour::white();
    float colorChangeDuration = 0.1f;
    float colorChangeDT = 0.0f;
    bool changeScale = false;
    // The label's scale is uniform, so these are kept uniform (x, y and z equal); the
    // label shows x.
    glm::vec3 normalScale{1.0f};
    glm::vec3 updatingScale{1.0f};
    float scaleSpeed = 0.0f;
    bool customFormat = false;
    std::string formatString = "{0:#,0}";
    bool forceColourChange = false;
    bool isAdd = false;
    bool isMinus = false;

    void onCreated() override;
    void onFrame(float deltaTime) override;

    void setValue(double newValue);
    void setValueImmediately(double newValue);
    bool updateLabel();
    void refresh();

    // The text the label gets for a value, by the current format settings.
    std::string textFor(double value) const;
    // A double as its shortest text that reads back to the same value, in the device
    // culture's decimal separator, switching to an exponent ("1E+15", "1E-05") past 15
    // digits before the point or 4 zeros after it.
    static std::string generalText(double value);
    // A composite format with one placeholder ("{0}", "{0:#,0}", "{0:N2}", "{0:#,0.00}")
    // applied to a value in the device culture; literal text around it is kept and "{{"
    // and "}}" are braces. A placeholder it cannot read is written as "{0:#,0}".
    static std::string compositeText(const std::string& format, double value);

  private:
    // The value whose text the label shows, so a number that has not moved is not put
    // through the culture's formatter again every frame.
    std::optional<double> labelledValue_;
    // For a shortened count, what of it the label shows: a run that moves the value but
    // not its digits writes nothing.
    std::optional<OtherUtilities::ShownStep> labelledStep_;
};

}  // namespace raft::game
