/*
 * Keeps one constant face for each kind of selection and returns a reference to it, so callers
 * share the object and have nothing to free. Fields a face leaves out take the struct's defaults:
 * no text, no spinner, no buttons, no follow-up.
 */
#include "Classes/map/CalloutFace.h"

namespace {

using Content = CalloutFace::Content;
using FollowUp = CalloutFace::FollowUp;
using Text = CalloutFace::Text;

// A name alone sits lower in the heading view than the other headings.
constexpr CalloutFace kNamedPlace{
    .content = Content::Heading,
    .contentTop = 20,
    .buttonsShown = true,
    .sevenDayLabel = Text::SpotTitle,
    .followUp = FollowUp::HideTapHint,
};

// The spinner turns until the graph comes.
constexpr CalloutFace kStation{
    .content = Content::Station,
    .contentTop = -15,
    .spinning = true,
    .detailShown = true,
    .buttonsShown = true,
    .label1 = Text::SpotTitle,
    .label1a = Text::ReadingTime,
    .label2 = Text::SpotSubtitle,
    .followUp = FollowUp::RequestGraph,
};

// With no buttons, spinner or follow-up named, this face shows its text and asks for nothing.
constexpr CalloutFace kOnsiteReport{
    .content = Content::Heading,
    .contentTop = 5,
    .onsiteReportLabel = Text::ReportText,
};

// Its values come with the reply the follow-up asks for.
constexpr CalloutFace kForecastPoint{
    .content = Content::ForecastPoint,
    .contentTop = 0,
    .spinning = true,
    .sevenDayLabel = Text::Loading,
    .followUp = FollowUp::FetchForecastPoint,
};

// Differs from the named place in two fields: the label's text, and a top of 5 instead of 20.
constexpr CalloutFace kTappedPoint{
    .content = Content::Heading,
    .contentTop = 5,
    .buttonsShown = true,
    .sevenDayLabel = Text::TapForForecast,
    .followUp = FollowUp::HideTapHint,
};

} // namespace

const CalloutFace& CalloutFace::of(Kind kind) {
    switch (kind) {
    case Kind::NamedPlace:
        return kNamedPlace;
    case Kind::Station:
        return kStation;
    case Kind::OnsiteReport:
        return kOnsiteReport;
    case Kind::ForecastPoint:
        return kForecastPoint;
    case Kind::TappedPoint:
        // Leaves the switch for the final return, which also answers a value outside the
        // enumeration.
        break;
    }
    return kTappedPoint;
}
