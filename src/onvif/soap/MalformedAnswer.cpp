/*
 * Parses SOAP answers and, for one that failed to parse, works out from its raw text what went
 * wrong. ParseEnvelope and ParseUtf8Envelope throw an XmlError, which
 * GetResponseFromMalformedMessage takes together with the text. It tries a fixed list of rules in
 * order, and the first that applies decides: the text is repaired and parsed again, a message is
 * given, or the failure is merely recorded. Findings go into `trouble`, and an element comes back
 * only when a repair succeeded.
 */
#include "onvif/soap/MalformedAnswer.h"

#include <algorithm>
#include <functional>
#include <variant>

#include <QRegularExpression>

#include "core/Text.h"

namespace onvif {
namespace {

/// Shorter answers hold too little to be worth a diagnosis.
constexpr qsizetype kMinDiagnosedLength = 300;

// Holds references to the arguments of one call, so a condition may read it but must not keep it.
struct Answer {
    const QString& sText;
    const QString& sMethodName;
    const XmlError& failure;
};

using Condition = std::function<bool(const Answer&)>;

// The parser's failure is passed on without an explanation of its own.
struct LogOnly {};
/// May hold one of "%1" for the operation's name, "%2" for the answer and "%3" for the parser's message.
struct Explain {
    // Fill replaces only one kind of placeholder, so a text must not combine them.
    const char* text;
};
/// Replaces each pattern in turn. The answer is then parsed once more.
struct Repair {
    // Each pattern works on the result of the one before it, so their order counts. A replacement
    // may refer to a group, as in "\1".
    std::vector<std::pair<const char*, const char*>> replacements;
};

struct Rule {
    Condition applies;
    std::variant<LogOnly, Explain, Repair> outcome;
};

Condition Mentions(QStringList texts) {
    return [texts = std::move(texts)](const Answer& answer) {
        return std::ranges::any_of(texts,
                                   [&](const QString& s) { return answer.sText.contains(s, Qt::CaseInsensitive); });
    };
}

// The expression is built once, together with the rules. Unlike Mentions, it heeds upper and lower
// case unless the pattern itself says otherwise.
Condition Matches(const char* pattern) {
    return
        [expression = QRegularExpression(pattern)](const Answer& answer) { return answer.sText.contains(expression); };
}

// The second condition is asked only when the first holds.
Condition operator&(Condition first, Condition second) {
    return [first = std::move(first), second = std::move(second)](const Answer& answer) {
        return first(answer) && second(answer);
    };
}

Condition Not(Condition condition) {
    return std::not_fn(std::move(condition));
}

// The tag is empty for failures other than syntax errors, such as too deep a nesting, and the
// condition is then false. Only the pointer is kept, so `text` must be a literal or live as long
// as the rules.
Condition FailedInTag(const char* text) {
    return [text](const Answer& answer) { return answer.failure.sTag.contains(text, Qt::CaseInsensitive); };
}

/// The first rule that applies decides. `ParseXml` forgives the commonest defects, so they need no rule.
std::vector<Rule> MakeRules() {
    // What is wrong with the syntax matters only in what sets out as an envelope: hardly any web page is XML.
    const Condition isEnvelope = Matches(R"(^\s*+(?:<[?!][^<]*+)*+<[\w.:-]*Envelope\b)");
    // Sets out as an envelope but has no closing tag for it anywhere in the text.
    const Condition isCutOff = isEnvelope & Not(Matches(R"(</[\w.:-]*Envelope\s*+>)"));
    // The text stops inside a quoted attribute value, as in one that ends with a="ht. This parts
    // the two rules for answers that were cut off: the earlier one leaves such an answer to the
    // later one.
    const Condition endsInValue = Matches(R"re(=(?:"[^"<>]*+|'[^'<>]*+)\z)re");
    // The possessive "*+" matters here. With a plain "*", the blanks could give one back for
    // "[^<]" to match, and a document that merely begins with a blank would count as text.
    const Condition beginsWithText = Matches(R"(^\s*+[^<])");
    // If only one of an element's two tags has the doubled colon, the parser reports a mismatch.
    // The rule for mismatches therefore excludes this case and the next, so that their repairs
    // further down can be reached.
    const Condition hasDoubledColon = Matches(R"(</?[\w.-]*+::)");
    const Condition hasDoubledPrefix = Matches("</?tt:tr2:");
    const Condition hasTagMismatch = [](const Answer& answer) { return answer.failure.bTagMismatch; };
    // The rule for short answers stands ahead of every explanation and repair, so those see only
    // answers of 300 characters or more.
    const Condition isShort = [](const Answer& answer) { return answer.sText.size() < kMinDiagnosedLength; };
    // The repair of the time zone replaces the zone with 0, so it is confined to the one operation
    // named here.
    const Condition asksForTime = [](const Answer& answer) { return answer.sMethodName == u"GetSystemDateAndTime"; };

    // The order is part of the logic, since later rules see only what earlier ones let through. An
    // envelope cut off inside an attribute value passes the "Unexpected end of file" rule and is
    // met by the plain `isCutOff` rule below it. Were that one moved up, it would take every
    // answer that was cut off. A new rule with a broad condition belongs below the narrower ones.
    return {
        {Mentions({"-40401,", "RTSP/1.0 401 Unauthorized", "No HTTP resource was found that matches the request URI"}),
         LogOnly{}},
        {Matches(R"(<[^<>\x00]*+\x00)"), LogOnly{}},
        {isShort, LogOnly{}},

        // A zone such as "<+08>-8" is sent without escaping.
        {asksForTime & Matches("(?i)<tt:TZ>[^<]*+<(?!/tt:TZ>)"),
         Repair{{{"(?is)<tt:TZ>(*COMMIT).*</tt:TZ>", "<tt:TZ>0</tt:TZ>"}}}},
        // The response element's tag lacks its ">".
        {Matches(R"(<[\w.:/-]*Response<)"), Repair{{{R"((<[\w.:/-]*Response)(?=<))", R"(\1>)"}}}},

        {Mentions({"unexpected post data"}), Explain{"unexpected post data. method: %1"}},
        {Mentions({"TypeError: "}), Explain{"TypeError. method: %1"}},
        {isCutOff & Not(endsInValue), Explain{"Unexpected end of file has occurred. method: %1"}},
        {Mentions({"ActionNotSupported"}), Explain{"Unsupported ONVIF method: %1"}},
        {isEnvelope & FailedInTag("NotAuthorized"), Explain{"Unauthorized error for %1"}},
        {Mentions({"400 Bad Request"}), Explain{"Error:400 Bad Request. Please check the address."}},
        {Mentions({"502"}), Explain{"Connection timed out. Please check the address."}},
        {Mentions({"403 Forbidden"}), Explain{"Error:403 Forbidden. %1"}},
        {isEnvelope & FailedInTag("408 Request Timeout"), Explain{"408 Request Timeout for %1"}},
        {Mentions({"Error 404:"}), Explain{"Error 404: Not Found for %1"}},
        {isEnvelope & Matches(R"([\x00-\x08\x0B\x0C\x0E-\x1F])"), Explain{"Invalid character in response for %1"}},
        {isEnvelope & hasTagMismatch & Not(hasDoubledColon) & Not(hasDoubledPrefix),
         Explain{"Tag mismatch in response for %1"}},
        {Mentions({"Not Found"}), Explain{"Error for %1"}},
        {Mentions({"The proxy server received an invalid response from an upstream server"}),
         Explain{"The proxy server received an invalid response from an upstream server"}},
        {Mentions({"NotAuthorized"}), Explain{"Not authorized. Pleas check the ONVIF user management of your device."}},
        {Mentions({"Request Timeout"}), Explain{"Request Timeout."}},
        {isCutOff, Explain{"Response has unclosed literal string. Possible ONVIF conformance or network error."}},
        {Mentions({"<!DOCTYPE html>", R"(language="javaScript")", "Data at the root level is invalid. Line 1",
                   "Fiddler", "</html>", "http-equiv", "</ul>", "sync time failed",
                   "Syntax for an XML declaration is invalid. Line 1", "Unexpected end tag. Line 1",
                   "RTSP/1.0 200 OK"}),
         Explain{"Response is not ONVIF type."}},
        {Mentions({"Unexpected end of file", "Datei nicht gefunden"}), Explain{"Response is malformed."}},
        {Mentions({"ERR_INVALID_ARG_TYPE"}), Explain{"Error. Response: %2"}},
        {Mentions({"'=' is an unexpected token"}), Explain{"Response is incorrect."}},
        {Mentions({"POST /onvif/service"}), Explain{"Malformed response."}},

        // The attribute follows the one before it without a blank.
        {Matches(R"(["']Rotation=)"), Repair{{{R"re(Rotation="[^"]*+")re", ""}}}},
        {isEnvelope & hasDoubledColon, Repair{{{R"((</?[\w.-]*+):{2,}+)", R"(\1:)"}}}},
        // A second set of HTTP headers stands in front of the document.
        {beginsWithText & Matches(R"(HTTP/1\.1)") & Matches(R"(<\?xml version=)"),
         Repair{{{R"((?s)^.*?(?=<\?xml version=))", ""}}}},
        {beginsWithText, Explain{"Malformed ONVIF response: %2"}},
        {Matches(R"re(\w="[^"<>]*+(?:>[^"<]*+)?+<)re"), Explain{"Malformed ONVIF response: %2"}},
        // An escaped document inside a pseudo-element.
        {Matches(R"(<\$xml>)"), Repair{{{R"(</?\$xml>)", ""}, {"&gt;", ">"}, {"&lt;", "<"}}}},
        {hasDoubledPrefix, Repair{{{"(</?)tt:tr2:", R"(\1tr2:)"}}}},
        {Matches(R"([^\x00-\x7F])"), Explain{"Illegal characters in response. %3"}},
    };
}

QString Fill(const Explain& explain, const Answer& answer) {
    const QString sText = explain.text;
    // `arg` fills the lowest-numbered placeholder there is, so a text that holds only "%2" or "%3"
    // is filled correctly by a single argument.
    if (sText.contains("%1")) return sText.arg(answer.sMethodName);
    if (sText.contains("%2")) return sText.arg(answer.sText.left(kMaxQuotedCharacters));
    return sText.contains("%3") ? sText.arg(answer.failure.Message()) : sText;
}

// The text is taken by value because the replacements change it, while the caller's answer stays
// as it was received.
std::optional<XmlElement> ParseRepaired(QString sResponse, const Repair& repair, Trouble& trouble) {
    for (const auto& [pattern, replacement] : repair.replacements)
        sResponse.replace(QRegularExpression(pattern), replacement);
    try {
        // The repaired text must also have an envelope as its root; if not, that counts as a
        // second failure.
        return ParseEnvelope(sResponse);
    } catch (const XmlError& secondFailure) {
        // This is the error of the repaired text and not the one that led here, so its tag and
        // offset refer to the text after the replacements.
        trouble.failure = secondFailure;
        return std::nullopt;
    }
}

}  // namespace

namespace {

XmlElement Checked(XmlElement root) {
    // Only the local name is compared, so any prefix is accepted, and so is the envelope of any
    // SOAP version.
    if (root.sName != u"Envelope") throw XmlError("The response is not a SOAP envelope.");
    return root;
}

}  // namespace

XmlElement ParseEnvelope(const QString& sResponse) {
    return Checked(ParseXml(sResponse));
}

XmlElement ParseUtf8Envelope(const QByteArray& utf8) {
    return Checked(ParseUtf8Xml(utf8));
}

std::optional<XmlElement> GetResponseFromMalformedMessage(const QString& sResponse, const QString& sMethodName,
                                                          const XmlError& failure, Trouble& trouble) {
    // Built on the first call and then shared by all later ones, which saves compiling the
    // expressions again. The conditions must therefore keep nothing from a single call.
    static const std::vector<Rule> rules = MakeRules();
    const Answer answer{sResponse, sMethodName, failure};
    const auto rule = std::ranges::find_if(rules, [&](const Rule& candidate) { return candidate.applies(answer); });

    // No rule knows this defect, so the report quotes the beginning of the answer for a later
    // diagnosis.
    if (rule == rules.end()) {
        trouble.failure = failure;
        trouble.sReport = "Exception from XElement.Parse(sResponse).   " + NL + "Method: " + sMethodName + NL +
                          "Response lenth: " + NL + "Response: " + QString::number(sResponse.size()) + NL +
                          sResponse.left(kMaxQuotedCharacters);
        trouble.errorTexts.append(failure.Message());
    } else if (const auto* repair = std::get_if<Repair>(&rule->outcome)) {
        // Returns at once, so a failed repair leaves its error in `trouble.failure` but adds no
        // error text, not even the closing one below.
        return ParseRepaired(sResponse, *repair, trouble);
    } else if (const auto* explain = std::get_if<Explain>(&rule->outcome)) {
        // The explanation takes the place of the parser's error, which is not stored in
        // `trouble.failure` here.
        trouble.errorTexts.append(Fill(*explain, answer));
    } else {
        trouble.failure = failure;
    }
    // Every outcome other than a repair ends here, so this text comes last, after any explanation.
    trouble.errorTexts.append("xeResponse is null for " + sMethodName);
    return std::nullopt;
}

}  // namespace onvif
