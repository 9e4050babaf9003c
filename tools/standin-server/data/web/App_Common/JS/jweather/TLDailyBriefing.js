/*
 * The daily briefing of a meteorologists' forecast, drawn from the forecast
 * reply that the page hands over in options.data: the forecast's name, when
 * it was issued, a special update, the day's issues (all of them as a list
 * when options.multipleDailyDisplay is "list", else the newest) and the
 * extended outlook. A reply without any part shows the sample picture
 * (options.sampleForecastImgUrl) instead.
 *
 * Every text from the reply is set as text, never as markup, so a forecast
 * cannot add elements or scripts to the page. When done, the element gets
 * data-rendered="true".
 *
 * Needs jQuery; uses jQuery Mobile's list styling when it is there.
 */
(function (window, $) {
    "use strict";

    // The briefing page is built by the application and loaded without an
    // address (about:blank), where the browser refuses history changes:
    // jQuery Mobile, which sets the page up once the document is ready, must
    // leave the history alone.
    if ($ && $.mobile) {
        $.mobile.pushStateEnabled = false;
        $.mobile.hashListeningEnabled = false;
    }

    function textOf(value) {
        return value === undefined || value === null ? "" : String(value);
    }

    // A list of parts: a list as it is, one part on its own as a list of one.
    function partsOf(value) {
        if ($.isArray(value)) {
            return $.grep(value, function (part) { return part !== null && typeof part === "object"; });
        }
        return value !== null && typeof value === "object" ? [value] : [];
    }

    // "2026-12-15 06:00:00" -> "06:00"
    function timeOf(localTime) {
        var match = /^\d{4}-\d{2}-\d{2}[ T](\d{2}:\d{2})/.exec(textOf(localTime));
        return match ? match[1] : textOf(localTime);
    }

    function paragraph(className, text) {
        return $("<p>").addClass(className).css("white-space", "normal").text(text);
    }

    function TLDailyBriefing(elementId, options) {
        if (!(this instanceof TLDailyBriefing)) {
            return new TLDailyBriefing(elementId, options);
        }
        this.options = $.extend({ multipleDailyDisplay: "single" }, options || {});
        this.element = $(document.getElementById(elementId));
        this.render();
    }

    TLDailyBriefing.prototype.render = function () {
        var data = this.options.data !== null && typeof this.options.data === "object" ? this.options.data : {};
        var daily = partsOf(data.daily_forecasts);
        if (!daily.length) {
            daily = partsOf(data.daily);
        }
        var extended = partsOf(data.extended);
        var root = this.element.empty().addClass("tlDailyBriefing");
        root.attr("data-forecast-id", textOf(this.options.forecastId));

        if (!daily.length && !extended.length) {
            this.renderSample(root);
        } else {
            var latest = daily.length ? daily[daily.length - 1] : extended[0];
            root.append($("<h1>").addClass("fxName").text(textOf(latest.forecast_name)));
            if (daily.length) {
                this.renderDaily(root, daily, latest);
            }
            if (extended.length) {
                this.renderExtended(root, extended);
            }
            if (textOf(latest.next_update_time_local_formatted)) {
                root.append(paragraph("fxNextUpdate", "Next update: " +
                    textOf(latest.next_update_time_local_formatted) + " " + textOf(latest.tz_name_short)));
            }
        }
        if ($.fn.enhanceWithin) {
            root.enhanceWithin();
        } else {
            root.trigger("create");
        }
        root.attr("data-rendered", "true");
    };

    TLDailyBriefing.prototype.renderDaily = function (root, daily, latest) {
        root.append(paragraph("fxIssued", "Issued " + textOf(latest.issue_time_local).substring(0, 16) + " " +
            textOf(latest.tz_name_short)));
        if (textOf(latest.special_update)) {
            root.append(paragraph("fxSpecial", textOf(latest.special_update)).css("font-weight", "bold"));
        }
        if (this.options.multipleDailyDisplay === "list" && daily.length > 1) {
            var issues = $("<ul>").addClass("fxIssues").attr({ "data-role": "listview", "data-inset": "true" });
            for (var i = daily.length - 1; i >= 0; --i) {
                $("<li>")
                    .append($("<h2>").text("Issued " + timeOf(daily[i].issue_time_local)))
                    .append(paragraph("fxText", textOf(daily[i].forecast)))
                    .appendTo(issues);
            }
            root.append(issues);
        } else {
            root.append(paragraph("fxText", textOf(latest.forecast)));
        }
    };

    TLDailyBriefing.prototype.renderExtended = function (root, extended) {
        root.append($("<h2>").addClass("fxExtendedTitle").text("Extended Outlook"));
        $.each(extended, function (index, part) {
            root.append(paragraph("fxExtended", textOf(part.forecast)));
        });
    };

    TLDailyBriefing.prototype.renderSample = function (root) {
        root.append($("<h1>").addClass("fxName").text("Daily Briefing"));
        root.append(paragraph("fxText", "No forecast has been published for this region yet. A briefing looks like this:"));
        if (this.options.sampleForecastImgUrl) {
            root.append($("<img>").addClass("fxSample")
                .attr({ src: textOf(this.options.sampleForecastImgUrl), alt: "Sample forecast" })
                .css({ "max-width": "100%" }));
        }
    };

    window.TLDailyBriefing = TLDailyBriefing;
}(window, window.jQuery));
