#include "core/Masking.h"

#include <QRegularExpression>

#include <vector>

namespace {

struct Rule {
    QRegularExpression pattern;
    QString sReplacement;

    Rule(const char* sPattern, const char* sWith)
        : pattern(QString::fromLatin1(sPattern), QRegularExpression::CaseInsensitiveOption),
          sReplacement(QString::fromLatin1(sWith)) {}
};

// Whole device answers pass through here, so every repetition is possessive, bounded or tied to a delimiter.
const std::vector<Rule>& Rules() {
    // Never destroyed: other threads may still log while the process exits.
    static const auto& rules = *new std::vector<Rule>{
        // User information. People type passwords with "/", "@" and blanks unescaped, so whatever follows "name:"
        // and is not a port counts, up to the last "@" of the address.
        {R"(://[^\s/:@\[]*+:(?!\d{1,5}(?:[/?#\s"'<,;)]|$))[^\r\n@]{0,128}+(?:@(?:[^\s@]{0,128}+|[^\r\n/:@]{0,32}+)(?=@))*+@)",
         "://***@"},
        {R"(://[^\s/]{1,256}@)", "://***@"},
        // The same in an address without a scheme.
        {R"((?<![^\s"'=>(,])(?!mailto:)[\w.%-]{1,64}+:(?!//)[^\s/"<]{1,128}@(?=[\w\[]))", "***@"},

        // Authorization headers, and their values alone.
        {R"((Authorization"?[ \t]*+[:=][ \t]*+(?:(?:Basic|Digest|Bearer)[ \t]++)?+)[^\r\n]++)", "\\1***"},
        {R"(\b(Digest )\s*+username\s*+=[^\r\n]*+)", "\\1***"},
        {R"((?m)((?:^|: )(?-i:Basic|Bearer) )[\w+/.-]{4,}+=*+(?=\r?$))", "\\1***"},

        // XML elements, to the end of the text when that was cut off.
        {R"((?s)(<((?:[\w.-]++:)?+[\w.-]{0,64}?(?:password|passphrase|passwd|pwd|psk|secret|key))(?:\s[^<>]*+)?+(?<!/)>))"
         R"(.*?(?=</\2\s*+>|\z))",
         "\\1***"},
        // JSON members. An element with attributes becomes an object there.
        {R"re((?s)("[\w:@.-]{0,64}?(?:password|passphrase|passwd|pwd|psk|secret|key|(?:access|refresh)_token)"\s*+:\s*+))re"
         R"((?:"(?:[^"\\]++|\\.)*+"?|\{(?:[^{}"]++|"(?:[^"\\]++|\\.)*+"?)*+\}?|\[[^\]]*+\]?|-?\d++))",
         "\\1\"***\""},
        // The same in JSON that is itself inside a JSON text.
        {R"re(((?:password|passphrase|passwd|pwd|psk|secret|key)\\"\s*+:\s*+\\").*?(?=\\"[,}]|\z))re", "\\1***"},

        // Parameters and attributes. Some cameras put them into the path: "/user=admin_password=x_channel=1".
        {R"(((?:pass(?:word|wd|phrase)?|pwd|psw|secret|loginpas|api_?key|(?:access|refresh)_token)\d?(?:=|%3D)))"
         R"((?:"[^"]*+"?|'[^']*+'?|[^&\s]++))",
         "\\1***"},
        {R"(([?&;/](?:p|pw|psd|key|auth|token)=)[^&\s]++)", "\\1***"},
        {R"((/(?:password|passwd|pwd)/)[^/\s]++)", "\\1***"},
        {R"(((?:password|passphrase)[ \t]*+:[ \t]*+)[^\r\n]++)", "\\1***"},
    };
    return rules;
}

}  // namespace

QString PCLUtility::MaskSecrets(QString sText) {
    // No pattern matches in a text that holds half a surrogate pair, as one that was cut off may.
    if (!sText.isValidUtf16()) {
        sText = QString::fromUtf8(sText.toUtf8());
    }
    for (const Rule& rule : Rules()) {
        sText.replace(rule.pattern, rule.sReplacement);
    }
    return sText;
}
