#include "wildcard.h"

#include "base/utf8.h"

namespace quillbrook::base {

namespace {

char16_t sameUnit(char16_t unit) {
    return unit;
}

/// ASCII letters fold to lower case; this is all the folding a name of ASCII characters needs.
char16_t foldAscii(char16_t unit) {
    return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + (u'a' - u'A')) : unit;
}

/// Glob matching with "*" backtracking against a case-folded pattern; fold brings each name unit to the same.
template <typename Fold>
bool matchesFolded(QStringView name, QStringView pattern, Fold fold) {
    qsizetype n = 0;
    qsizetype p = 0;
    qsizetype starAt = -1;
    qsizetype resumeAt = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == u'?' || pattern[p].unicode() == fold(name[n].unicode()))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            starAt = p++;
            resumeAt = n;
        } else if (starAt >= 0) {
            p = starAt + 1;
            n = ++resumeAt;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*') {
        ++p;
    }
    return p == pattern.size();
}

template <typename Fold>
bool matchesWithDotStarRule(QStringView name, QStringView pattern, Fold fold) {
    // A trailing ".*" may also match the end of a name that has no such part, as in "report.*" for "report".
    return matchesFolded(name, pattern, fold) ||
           (pattern.endsWith(QStringLiteral(".*")) && matchesFolded(name, pattern.chopped(2), fold));
}

}  // namespace

WildcardPattern::WildcardPattern(const QString& pattern) : m_folded(pattern.toCaseFolded()) {
    m_everything = m_folded == QStringLiteral("*") || m_folded == QStringLiteral("*.*");
}

bool WildcardPattern::matches(const QString& name) const {
    if (m_everything) {
        return true;
    }
    if (IsAscii(name)) {
        return matchesWithDotStarRule(name, m_folded, foldAscii);
    }
    return matchesWithDotStarRule(name.toCaseFolded(), m_folded, sameUnit);
}

bool MatchesWildcard(const QString& name, const QString& pattern) {
    return WildcardPattern(pattern).matches(name);
}

QString SearchPattern(const QString& extensionAnswer) {
    return QStringLiteral("*.") + extensionAnswer;
}

}  // namespace quillbrook::base
