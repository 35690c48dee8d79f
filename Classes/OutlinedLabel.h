// OutlinedLabel — a TTF label drawn over a dark rim (copies of its text nudged around it), so it
// reads on any picture. The rim follows the text, size, opacity and placement of the label.
#pragma once

#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/scene/Label.h"

class OutlinedLabel : public zen::Label {
public:
    /// Null (logged by the label) when the font cannot be used. `rim` is the outline's width in points.
    static OutlinedLabel* create(const std::string& text, const std::string& fontFile, float fontSize, float rim,
                                 zen::Color4 rimColor = zen::Color4(20, 24, 60, 255), const zen::Size& dimensions = {},
                                 zen::TextHAlignment h = zen::TextHAlignment::Center,
                                 zen::TextVAlignment v = zen::TextVAlignment::Center);
    void visit(zen::Renderer& renderer, const zen::VisitContext& context) override;

private:
    OutlinedLabel() = default;
    float rim_ = 0;
    std::vector<zen::RefPtr<zen::Label>> copies_;
};
