#pragma once

// Arithmetic expressions of the stand-in engine's decks: numbers, names,
// + - * / ^, parentheses and a few functions. An expression is parsed once,
// with every name bound to a slot of the engine's value table, and then
// evaluated at every time step.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zavavu {

class Expression {
public:
    // Finds the slot of a name (upper-case); nothing when the name is unknown.
    using NameLookup = std::function<std::optional<int>(const std::string&)>;

    // Parses text; on failure returns nullptr and sets error to the reason.
    static std::unique_ptr<Expression> parse(const std::string& text, const NameLookup& lookup,
                                             std::string& error);

    // The value with the given slot values; may be infinite or NaN (the
    // caller checks, so that the message can name the equation).
    double evaluate(const std::vector<double>& slots) const;

    struct Node;
    ~Expression();

private:
    Expression() = default;
    std::unique_ptr<Node> root_;
};

// A number in the decks' notation (digits, one ".", an exponent with E),
// read without regard to the locale. Nothing when text is not such a number.
std::optional<double> parseNumber(const std::string& text);

// Upper-cases ASCII letters; deck names and keywords are case-blind.
std::string upper(std::string text);

}  // namespace zavavu
