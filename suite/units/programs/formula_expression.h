// The expression of a formula channel, parsed once and evaluated over whole blocks of sample times.
//
// It knows numbers (1, 2.5, 1e-3), the time t in seconds of server time, the constants pi and e, server channels by
// name in square brackets ([Simulated tone 50 Hz]), the operators + - * / and ^ (power, right-associative) with
// unary minus, parentheses, and the functions sin cos tan asin acos atan sinh cosh tanh exp ln lg sqrt abs sign floor
// ceil of one argument and min max pow atan2 of two. Names of functions and constants ignore letter case. A value
// that is not finite (a division by zero, the root of a negative number) becomes 0.
#pragma once

#include <QString>

#include <optional>
#include <span>
#include <vector>

namespace tv::units {

class FormulaExpression {
public:
    struct Error {
        int position = 0;  // the character at which the formula stops making sense
        QString message;
    };

    // The parsed formula, or the reason why it is none.
    static FormulaExpression Parse(const QString& text, Error* error);
    bool Valid() const { return !code_.empty(); }

    // The channel names the formula reads, each once, in the order of their first use.
    const std::vector<QString>& Channels() const { return channels_; }

    // out[i] = the formula at time times[i], where channel j reads channels[j][i].
    void Evaluate(std::span<const double> times, std::span<const std::span<const float>> channels,
                  std::span<float> out) const;

private:
    friend class FormulaParser;
    enum class Op { Number, Time, Channel, Negate, Add, Subtract, Multiply, Divide, Power, Function1, Function2 };
    struct Step {
        Op op;
        double number = 0;               // Number
        int index = 0;                   // Channel: its place in channels_
        double (*f1)(double) = nullptr;  // Function1
        double (*f2)(double, double) = nullptr;
    };

    std::vector<Step> code_;  // in postfix order
    std::vector<QString> channels_;
    int depth_ = 0;  // the deepest the value stack grows
};

}  // namespace tv::units
