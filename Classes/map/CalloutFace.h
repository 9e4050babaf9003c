#pragma once

// What the map's callout shows for one kind of selection: which of the three
// content views holds it, which of its labels say what, whether its buttons
// show and what the callout asks for once it is filled. The callout layer
// reads one of these rather than filling labels case by case; a label left
// at `Text::None` is emptied, so that nothing of an earlier selection stays.
struct CalloutFace {
    // The selections the callout tells apart.
    enum class Kind {
        // A station or point whose name is all the callout shows.
        NamedPlace,
        // A station with its reading and its small wind graph.
        Station,
        // An onsite report's text.
        OnsiteReport,
        // A point of a forecast map with its model values.
        ForecastPoint,
        // A point of the bare map, which offers its forecast.
        TappedPoint,
    };
    // The content view, each in its own container on the map.
    enum class Content { Heading, Station, ForecastPoint };
    enum class Text { None, SpotTitle, ReadingTime, SpotSubtitle, ReportText, Loading, TapForForecast };
    // What the filled callout asks for.
    enum class FollowUp { None, HideTapHint, RequestGraph, FetchForecastPoint };

    Content content = Content::Heading;
    // Where the content view sits within its container.
    double contentTop = 0;
    bool spinning = false;
    bool detailShown = false;
    bool buttonsShown = false;
    Text label1 = Text::None;
    Text label1a = Text::None;
    Text label2 = Text::None;
    Text label3 = Text::None;
    Text label4 = Text::None;
    Text sevenDayLabel = Text::None;
    Text onsiteReportLabel = Text::None;
    FollowUp followUp = FollowUp::None;

    static const CalloutFace& of(Kind kind);
};
