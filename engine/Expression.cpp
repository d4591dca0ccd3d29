/*
 * Parses the arithmetic of a definition into a tree of Node values and evaluates the tree against
 * a table of slot values. Expression::parse runs a recursive-descent Parser whose levels are
 * expression (+ and -), term (* and /), unary (signs and the nesting limit), power (^) and primary
 * (parentheses, numbers, names and calls). Names become slot indexes through the caller's lookup,
 * so the tree holds no names. The first fault is kept as the message, and the parse then gives
 * nullptr. upper and parseNumber are also used by the deck reader.
 */
#include "engine/Expression.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace zavavu {

// Number uses value, Slot uses slot, and Call uses function and args. Negate keeps one operand in
// args, and the other operators keep two.
struct Expression::Node {
    enum Kind { Number, Slot, Negate, Add, Sub, Mul, Div, Pow, Call } kind = Number;
    double value = 0;
    int slot = 0;
    std::string function;
    std::vector<std::unique_ptr<Node>> args;
};

// Defined here because Node is a complete type here, and destroying root_ deletes a Node.
Expression::~Expression() = default;

std::string upper(std::string text)
{
    for (char& c : text)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The whole text must be one number. "+2.5" gives 2.5; "+-1", "1x" and "" are refused. "1e400" is
// refused because from_chars reports it as out of range, and "inf" parses but is refused by the
// isfinite test.
std::optional<double> parseNumber(const std::string& text)
{
    if (text.empty())
        return std::nullopt;
    const char* first = text.data();
    const char* last = first + text.size();
    // from_chars takes no leading "+"; the decks may write one.
    if (*first == '+') {
        ++first;
        if (first == last || *first == '-')
            return std::nullopt;
    }
    double value = 0;
    const auto result = std::from_chars(first, last, value, std::chars_format::general);
    if (result.ec != std::errc() || result.ptr != last || !std::isfinite(value))
        return std::nullopt;
    return value;
}

namespace {

using Node = Expression::Node;

struct FunctionInfo {
    const char* name;
    int arity;
};

// call() checks a call's argument count against this table, and eval picks the function by its
// name.
constexpr FunctionInfo kFunctions[] = {
    {"SIN", 1}, {"COS", 1}, {"TAN", 1}, {"EXP", 1}, {"LN", 1}, {"LOG", 1},
    {"SQRT", 1}, {"ABS", 1}, {"INT", 1}, {"MIN", 2}, {"MAX", 2},
};

// The parser and the evaluation recurse: over the nesting of parentheses,
// signs and powers while parsing, and over the tree's depth (which a long
// chain of terms makes as deep as the chain) while evaluating. Both stay far
// below what a thread's stack holds, so a hostile deck gets a fault in its
// listing and never takes the runner down.
constexpr int kMaxNesting = 200;
// Counted once for each primary (a number, a name, a call or a parenthesis) across the whole
// expression. A chain such as A+B+C builds a left-deep tree, so this bound also limits how deeply
// eval recurses.
constexpr int kMaxTerms = 2000;

class Parser {
public:
    // Keeps references to text and lookup, so both must outlive the parser, as they do inside
    // parse.
    Parser(const std::string& text, const Expression::NameLookup& lookup)
        : text_(text), lookup_(lookup) {}

    std::unique_ptr<Node> parseAll(std::string& error)
    {
        auto node = expression();
        skipBlanks();
        // Text left over after a complete expression, as in "2 3" or "A)", is a fault.
        if (node && pos_ < text_.size())
            fail("unexpected \"" + text_.substr(pos_, 1) + "\"");
        if (!error_.empty()) {
            error = error_;
            return nullptr;
        }
        return node;
    }

private:
    void skipBlanks()
    {
        // Only spaces and tabs count as blanks.
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t'))
            ++pos_;
    }
    bool accept(char c)
    {
        skipBlanks();
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    std::unique_ptr<Node> fail(const std::string& message)
    {
        // Only the first message is kept: the callers unwind through nullptr, and later faults
        // would only follow from the first.
        if (error_.empty())
            error_ = message;
        return nullptr;
    }
    static std::unique_ptr<Node> binary(Node::Kind kind, std::unique_ptr<Node> a,
                                        std::unique_ptr<Node> b)
    {
        auto node = std::make_unique<Node>();
        node->kind = kind;
        node->args.push_back(std::move(a));
        node->args.push_back(std::move(b));
        return node;
    }

    std::unique_ptr<Node> expression()
    {
        auto left = term();
        // Left-associative: 8-3-2 becomes (8-3)-2, which is 3. The loop ends as soon as left turns
        // null after a failed operand.
        while (left) {
            if (accept('+'))
                left = join(Node::Add, std::move(left), term());
            else if (accept('-'))
                left = join(Node::Sub, std::move(left), term());
            else
                break;
        }
        return left;
    }
    std::unique_ptr<Node> term()
    {
        auto left = unary();
        while (left) {
            if (accept('*'))
                left = join(Node::Mul, std::move(left), unary());
            else if (accept('/'))
                left = join(Node::Div, std::move(left), unary());
            else
                break;
        }
        return left;
    }
    std::unique_ptr<Node> join(Node::Kind kind, std::unique_ptr<Node> a, std::unique_ptr<Node> b)
    {
        // A failed right operand drops the left one, so that the failure passes up as nullptr.
        if (!b)
            return nullptr;
        return binary(kind, std::move(a), std::move(b));
    }
    // A sign binds more loosely than "^", so -2^2 is -4. Every nesting
    // (parentheses, a call's arguments, signs, exponents) passes here.
    std::unique_ptr<Node> unary()
    {
        // Each sign, each "^" and each parenthesised or argument expression comes through here
        // once. So "-(-(1))" uses four levels.
        if (depth_ >= kMaxNesting)
            return fail("the expression nests more than " + std::to_string(kMaxNesting)
                        + " levels deep");
        ++depth_;
        auto node = signedOperand();
        --depth_;
        return node;
    }
    std::unique_ptr<Node> signedOperand()
    {
        if (accept('-')) {
            auto operand = unary();
            if (!operand)
                return nullptr;
            auto node = std::make_unique<Node>();
            node->kind = Node::Negate;
            node->args.push_back(std::move(operand));
            return node;
        }
        if (accept('+'))
            return unary();
        return power();
    }
    // "^" groups to the right: 2^3^2 is 2^9.
    std::unique_ptr<Node> power()
    {
        auto base = primary();
        // The exponent is read by unary, so 2^-1 works and 2^3^2 nests to the right.
        if (base && accept('^'))
            return join(Node::Pow, std::move(base), unary());
        return base;
    }
    std::unique_ptr<Node> primary()
    {
        skipBlanks();
        if (pos_ >= text_.size())
            return fail("the expression ends too early");
        if (++terms_ > kMaxTerms)
            return fail("the expression holds more than " + std::to_string(kMaxTerms) + " terms");
        const char c = text_[pos_];
        if (accept('(')) {
            auto inner = expression();
            if (inner && !accept(')'))
                return fail("a \")\" is missing");
            return inner;
        }
        // A number starts with a digit or a "."; "-3" becomes Negate of 3, because signs are taken
        // by unary.
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '.')
            return number();
        if (std::isalpha(static_cast<unsigned char>(c)))
            return nameOrCall();
        return fail("unexpected \"" + std::string(1, c) + "\"");
    }
    std::unique_ptr<Node> number()
    {
        const size_t start = pos_;
        // Digits and dots are scanned together, so "1.2.3" is taken whole and then refused by
        // parseNumber. An exponent is taken only when digits follow it: in "2E" the E stays, and
        // parseAll reports it as unexpected.
        while (pos_ < text_.size()
               && (std::isdigit(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '.'))
            ++pos_;
        if (pos_ < text_.size() && (text_[pos_] == 'E' || text_[pos_] == 'e')) {
            size_t p = pos_ + 1;
            if (p < text_.size() && (text_[p] == '+' || text_[p] == '-'))
                ++p;
            if (p < text_.size() && std::isdigit(static_cast<unsigned char>(text_[p]))) {
                while (p < text_.size() && std::isdigit(static_cast<unsigned char>(text_[p])))
                    ++p;
                pos_ = p;
            }
        }
        const std::string digits = text_.substr(start, pos_ - start);
        const auto value = parseNumber(digits);
        if (!value)
            return fail("\"" + digits + "\" is not a number");
        auto node = std::make_unique<Node>();
        node->value = *value;
        return node;
    }
    std::unique_ptr<Node> nameOrCall()
    {
        const size_t start = pos_;
        while (pos_ < text_.size()
               && (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_'))
            ++pos_;
        const std::string name = upper(text_.substr(start, pos_ - start));
        // A name followed directly by "(" is a call; any other name must be accepted by lookup.
        if (accept('('))
            return call(name);
        const auto slot = lookup_(name);
        if (!slot)
            return fail("\"" + name + "\" is not defined before this line");
        auto node = std::make_unique<Node>();
        node->kind = Node::Slot;
        node->slot = *slot;
        return node;
    }
    std::unique_ptr<Node> call(const std::string& name)
    {
        const FunctionInfo* info = nullptr;
        for (const auto& f : kFunctions)
            if (name == f.name)
                info = &f;
        if (!info)
            return fail("\"" + name + "\" is not a function");
        auto node = std::make_unique<Node>();
        node->kind = Node::Call;
        node->function = name;
        // Arguments are full expressions separated by commas, and their count is checked after the
        // ")". MIN(A) gives "MIN takes 2 arguments", and SIN() fails at its ")" as unexpected.
        do {
            auto arg = expression();
            if (!arg)
                return nullptr;
            node->args.push_back(std::move(arg));
        } while (accept(','));
        if (!accept(')'))
            return fail("a \")\" is missing");
        if (int(node->args.size()) != info->arity)
            return fail(name + " takes " + std::to_string(info->arity) + " argument"
                        + (info->arity == 1 ? "" : "s"));
        return node;
    }

    const std::string& text_;
    const Expression::NameLookup& lookup_;
    size_t pos_ = 0;
    int depth_ = 0;
    int terms_ = 0;
    std::string error_;
};

double eval(const Node& n, const std::vector<double>& slots)
{
    auto arg = [&](int i) { return eval(*n.args[size_t(i)], slots); };
    switch (n.kind) {
    case Node::Number: return n.value;
    // The table passed in must cover every slot that the lookup handed out.
    case Node::Slot: return slots[size_t(n.slot)];
    case Node::Negate: return -arg(0);
    case Node::Add: return arg(0) + arg(1);
    case Node::Sub: return arg(0) - arg(1);
    case Node::Mul: return arg(0) * arg(1);
    // Division and the functions follow floating-point rules instead of failing: 1/0 gives
    // infinity, LN(0) gives minus infinity and SQRT(-1) gives NaN.
    case Node::Div: return arg(0) / arg(1);
    case Node::Pow: return std::pow(arg(0), arg(1));
    case Node::Call: break;
    }
    const std::string& f = n.function;
    if (f == "SIN") return std::sin(arg(0));
    if (f == "COS") return std::cos(arg(0));
    if (f == "TAN") return std::tan(arg(0));
    if (f == "EXP") return std::exp(arg(0));
    if (f == "LN") return std::log(arg(0));
    if (f == "LOG") return std::log10(arg(0));
    if (f == "SQRT") return std::sqrt(arg(0));
    if (f == "ABS") return std::fabs(arg(0));
    if (f == "INT") return std::trunc(arg(0));
    if (f == "MIN") return std::fmin(arg(0), arg(1));
    // call() admits only names from kFunctions, so the only name left here is MAX.
    return std::fmax(arg(0), arg(1));
}

}  // namespace

std::unique_ptr<Expression> Expression::parse(const std::string& text, const NameLookup& lookup,
                                              std::string& error)
{
    Parser parser(text, lookup);
    auto root = parser.parseAll(error);
    // On failure error holds the first fault and no Expression is made.
    if (!root)
        return nullptr;
    std::unique_ptr<Expression> expression(new Expression);
    expression->root_ = std::move(root);
    return expression;
}

double Expression::evaluate(const std::vector<double>& slots) const
{
    // root_ is always set, because parse returns an Expression only when parsing succeeded.
    return eval(*root_, slots);
}

}  // namespace zavavu
