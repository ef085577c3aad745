#include "pages/explore/texts/LabelledLines.h"

namespace UtilityExplore {

QString TextContent(const onvif::XmlElement& element) {
    QString sText = element.sText;
    for (const auto& child : element.children) sText += TextContent(child) + child.sTail;
    return sText;
}

QString ElementsToString(const Elements& elements) {
    LabelledLines lines;
    for (const auto& element : elements) lines.Add(TextContent(element));
    return lines.Text();
}

LabelledLines ConfigurationHead(const onvif::ConfigurationEntity& configuration) {
    return LabelledLines()
        .Add("Name: ", configuration.Name)
        .Add("Token: ", configuration.token)
        .Add("Use Count: ", configuration.UseCount);
}

}  // namespace UtilityExplore
