// Number formats of the workbook writers: the program's float and date-time
// format texts translated into the workbooks' number-format syntax.
#include "writers/common/NumberFormatText.h"

#include <algorithm>

#include "export/core/ExportEngine.h"
#include "platform/system/SysUtils.h"

namespace kv {

namespace {

// Characters the number-format syntax shows as they are, without quotes.
bool ShowsUnquoted(char32_t c) {
  return c == ' ' || c == '-' || c == '(' || c == ')' || c == '+' || c == '$' || c == '/' || c == ':';
}

// Appends literal text in number-format syntax: runs of other characters in
// double quotes, a double quote itself escaped with a backslash.
void AppendLiteral(std::string& AOut, std::string_view AText) {
  bool open = false;
  for (size_t i = 0; i < AText.size();) {
    const unsigned char c = static_cast<unsigned char>(AText[i]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : 4;
    n = std::min(n, AText.size() - i);
    const bool plain = n == 1 && ShowsUnquoted(static_cast<char32_t>(c));
    if (c == '"' || plain) {
      if (open) AOut += '"';
      open = false;
      AOut += c == '"' ? "\\\"" : std::string(1, static_cast<char>(c));
    } else {
      if (!open) AOut += '"';
      open = true;
      AOut.append(AText.substr(i, n));
    }
    i += n;
  }
  if (open) AOut += '"';
}

// One section of a float format, split into literal text before the number,
// the number and literal text after it.
struct TSection {
  std::string Prefix, Suffix;
  std::string IntDigits, FracDigits, Exponent;
  bool HasDot = false;
  bool Thousands = false;
};

bool IsPlaceholder(char c) { return c == '0' || c == '#'; }

// Splits a float format into its sections (";" outside quotes).
std::vector<std::string_view> SplitSections(std::string_view AFormat) {
  std::vector<std::string_view> sections;
  size_t start = 0;
  char quote = 0;
  for (size_t i = 0; i < AFormat.size(); ++i) {
    const char c = AFormat[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == ';') {
      sections.push_back(AFormat.substr(start, i - start));
      start = i + 1;
    }
  }
  sections.push_back(AFormat.substr(start));
  return sections;
}

// Parses one section; false when literal text stands between digits.
bool ParseSection(std::string_view AText, TSection& ASection) {
  enum { Before, InNumber, After } where = Before;
  for (size_t i = 0; i < AText.size(); ++i) {
    const char c = AText[i];
    if (c == '\'' || c == '"') {
      const size_t end = AText.find(c, i + 1);
      const std::string_view literal = AText.substr(i + 1, (end == std::string_view::npos ? AText.size() : end) - i - 1);
      if (where == InNumber) where = After;
      (where == Before ? ASection.Prefix : ASection.Suffix) += literal;
      if (end == std::string_view::npos) break;
      i = end;
      continue;
    }
    if (c == ',') {
      ASection.Thousands = true;
      continue;
    }
    const bool exponent = (c == 'E' || c == 'e') && where == InNumber && i + 1 < AText.size() &&
                          (AText[i + 1] == '+' || AText[i + 1] == '-');
    if (IsPlaceholder(c) || c == '.' || exponent) {
      if (where == After) return false;
      where = InNumber;
      if (exponent) {
        ASection.Exponent = std::string("E") + AText[i + 1];
        i += 2;
        while (i < AText.size() && IsPlaceholder(AText[i])) ASection.Exponent += AText[i++];
        --i;
        where = After;  // nothing numeric follows an exponent
      } else if (c == '.') {
        if (ASection.HasDot) return false;
        ASection.HasDot = true;
      } else {
        (ASection.HasDot ? ASection.FracDigits : ASection.IntDigits) += c;
      }
      continue;
    }
    if (where == InNumber) where = After;
    (where == Before ? ASection.Prefix : ASection.Suffix) += c;
  }
  return true;
}

std::string SectionText(const TSection& ASection) {
  std::string out;
  AppendLiteral(out, ASection.Prefix);
  std::string digits = ASection.IntDigits;
  if (ASection.Thousands) {
    if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '#');
    digits.insert(digits.size() - 3, 1, ',');
  }
  out += digits;
  if (ASection.HasDot) out += '.' + ASection.FracDigits;
  out += ASection.Exponent;
  AppendLiteral(out, ASection.Suffix);
  return out;
}

}  // namespace

std::optional<std::string> FloatFormatToNumberFormat(std::string_view AFloatFormat) {
  const std::vector<std::string_view> parts = SplitSections(AFloatFormat);
  if (parts.size() > 3) return std::nullopt;
  std::vector<std::string> texts;
  for (size_t i = 0; i < parts.size(); ++i) {
    TSection section;
    if (!ParseSection(parts[i], section)) return std::nullopt;
    // A section without digits shows only its literal text (a summary
    // captioned "合计" shows that word, not its number).
    if (i == 0 && parts[i].empty()) return std::nullopt;
    if (parts[i].empty()) {
      // An empty negative or zero section shows the number as the positive one does.
      texts.push_back(i == 1 ? "-" + texts[0] : texts[0]);
      continue;
    }
    texts.push_back(SectionText(section));
  }
  std::string out;
  for (size_t i = 0; i < texts.size(); ++i) out += (i ? ";" : "") + texts[i];
  return out;
}

namespace {

// One piece of a date-time format: a run of a part letter (lower case) or
// literal text.
struct TDatePiece {
  char Part = 0;  // 0: literal
  size_t Count = 0;
  std::string Literal;
};

std::vector<TDatePiece> SplitDateTimeFormat(std::string_view AFormat) {
  std::vector<TDatePiece> pieces;
  auto literal = [&pieces](std::string_view AText) {
    if (pieces.empty() || pieces.back().Part != 0) pieces.push_back({});
    pieces.back().Literal.append(AText);
  };
  for (size_t i = 0; i < AFormat.size();) {
    const char c = AFormat[i];
    const char lower = static_cast<char>(c | 0x20);
    if (c == '"' || c == '\'') {
      size_t end = AFormat.find(c, i + 1);
      if (end == std::string_view::npos) end = AFormat.size();
      literal(AFormat.substr(i + 1, end - i - 1));
      i = end + 1;
    } else if (std::string_view("ymdhnsz").find(lower) != std::string_view::npos) {
      size_t n = 0;
      while (i + n < AFormat.size() && (AFormat[i + n] | 0x20) == lower) ++n;
      pieces.push_back({lower, n, {}});
      i += n;
    } else {
      literal(AFormat.substr(i, 1));
      ++i;
    }
  }
  return pieces;
}

}  // namespace

std::optional<std::string> DateTimeFormatToNumberFormat(std::string_view ADateTimeFormat) {
  const std::vector<TDatePiece> pieces = SplitDateTimeFormat(ADateTimeFormat);
  // The part before and after piece i, literals skipped.
  auto partBefore = [&pieces](size_t i) {
    while (i-- > 0)
      if (pieces[i].Part) return pieces[i].Part;
    return char(0);
  };
  auto partAfter = [&pieces](size_t i) {
    while (++i < pieces.size())
      if (pieces[i].Part) return pieces[i].Part;
    return char(0);
  };
  std::string out;
  bool anyPart = false;
  for (size_t i = 0; i < pieces.size(); ++i) {
    const TDatePiece& piece = pieces[i];
    const bool two = piece.Count >= 2;
    switch (piece.Part) {
      case 0:
        // Milliseconds: a point between seconds and three "z".
        if (piece.Literal == "." && partBefore(i) == 's' && i + 1 < pieces.size() && pieces[i + 1].Part == 'z' &&
            pieces[i + 1].Count >= 3) {
          out += ".000";
          ++i;
        } else {
          AppendLiteral(out, piece.Literal);
        }
        continue;
      case 'y':
        out += piece.Count <= 2 ? "yy" : "yyyy";
        break;
      case 'm':
      case 'n': {
        const bool readAsMinutes = partBefore(i) == 'h' || partAfter(i) == 's';
        if (readAsMinutes != (piece.Part == 'n')) return std::nullopt;
        out += two ? "mm" : "m";
        break;
      }
      case 'd':
        out += two ? "dd" : "d";
        break;
      case 'h':
        out += two ? "hh" : "h";
        break;
      case 's':
        out += two ? "ss" : "s";
        break;
      default:  // milliseconds anywhere else
        return std::nullopt;
    }
    anyPart = true;
  }
  if (!anyPart) return std::nullopt;
  return out;
}

std::string BuiltInCurrencyFormat(uint16_t AIndex) {
  if (AIndex < 5 || AIndex > 8) return "";
  std::string source = CurrencyExportFormat();
  if (AIndex <= 6) {
    // Without decimals: the decimal point and the placeholders after it go.
    std::string whole;
    for (size_t i = 0; i < source.size(); ++i) {
      if (source[i] == '.' && i + 1 < source.size() && IsPlaceholder(source[i + 1])) {
        while (i + 1 < source.size() && IsPlaceholder(source[i + 1])) ++i;
        continue;
      }
      whole += source[i];
    }
    source = whole;
  }
  std::optional<std::string> text = FloatFormatToNumberFormat(source);
  if (!text) return "";
  if (AIndex == 6 || AIndex == 8) {
    const size_t semicolon = text->find(';');
    if (semicolon != std::string::npos) text->insert(semicolon + 1, "[Red]");
  }
  return *text;
}

std::string GridDateNumberFormat(TcxWorkbookDateKind AKind) {
  const TFormatSettings& settings = FormatSettings();
  std::string source;
  switch (AKind) {
    case TcxWorkbookDateKind::DateOnly:
      source = settings.ShortDateFormat;
      break;
    case TcxWorkbookDateKind::TimeOnly:
      source = settings.LongTimeFormat;
      break;
    case TcxWorkbookDateKind::DateTime:
      source = settings.ShortDateFormat + " " + settings.LongTimeFormat;
      break;
  }
  return DateTimeFormatToNumberFormat(source).value_or(std::string());
}

}  // namespace kv
