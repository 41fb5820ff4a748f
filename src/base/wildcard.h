#pragma once

#include <QString>

namespace quillbrook::base {

/// A listing pattern, case-folded once for many names (see MatchesWildcard).
class WildcardPattern final {
public:
    explicit WildcardPattern(const QString& pattern);
    bool matches(const QString& name) const;

private:
    QString m_folded;
    bool m_everything = false;
};

/**
 * The wildcard rule of directory listings: "*" matches any run of characters (none included), "?" any one
 * character, letter case is ignored, and a pattern ending in ".*" also matches names without that part, so
 * "*.*" matches every name, with or without a dot.
 */
bool MatchesWildcard(const QString& name, const QString& pattern);

/// The listing pattern for an extension answer, used exactly as typed: "csv" gives "*.csv", "*" gives "*.*".
QString SearchPattern(const QString& extensionAnswer);

}  // namespace quillbrook::base
