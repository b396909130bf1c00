// The values of the script language: the variant types of VBScript with their coercions, arrays of any rank that
// are copied on assignment, and objects reached by late binding.
#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace tv::script {

// The language's VarType codes.
enum class Type : std::uint16_t {
    Empty = 0,
    Null = 1,
    Integer = 2,
    Long = 3,
    Single = 4,
    Double = 5,
    Currency = 6,  // a fixed-point number with four decimals, held as ten-thousandths in 64 bits
    Date = 7,
    String = 8,
    Object = 9,
    Error = 10,
    Boolean = 11,
    Byte = 17,
    Array = 8204,  // vbArray + vbVariant: every array of the language holds variants
};

class Value;
class Object;
struct ArrayData;

// A script error: the language's error number, its description and, for compile errors, the line. The HRESULT of a
// language error is 0x800A0000 plus its number; errors that come from an object keep the object's own HRESULT.
struct ScriptError {
    std::int32_t number = 0;
    QString description;
    QString source;
    std::uint32_t hresult = 0;
    int line = 0;  // 1-based; 0 while unknown
    QString helpFile;
    std::int32_t helpContext = 0;

    static ScriptError Language(std::int32_t number, QString description = {});
    static ScriptError Compile(std::int32_t number, int line);
    // What Err.Raise throws: an error of the program at run time, whatever its number. Without a source it takes the
    // language's run-time source; without a description that of a known number, else "Unknown runtime error".
    static ScriptError Raised(std::int32_t number, QString source = {}, QString description = {});
};

// The descriptions that the language gives its errors.
QString ErrorDescription(std::int32_t number);

// What the user is told of a script whose call of `function` failed: an error without a source is the engine's
// answer to a function name that the code lacks.
QString RunFailureText(const ScriptError& error, const QString& function);

// An object reached by name: components through their dispatch tables, the Err object, the engine's own.
class Object : public std::enable_shared_from_this<Object> {
public:
    // One argument of a member call; `target` is set when the caller passed a variable by reference.
    struct Argument {
        Value* value;
        bool byRef;
    };
    enum class Access { Get, Call, Put };

    virtual ~Object() = default;
    virtual QString TypeName() const { return QStringLiteral("Object"); }
    // Reads a property or calls a method. `Get` wants a result (`x = o.M(1)`), `Call` is a statement (`o.M 1`),
    // `Put` writes `args.back()` into the property with the arguments before it as its index.
    virtual Value Invoke(const QString& name, Access access, std::span<Argument> args) = 0;
    // The members of a collection for For Each; null when the object is none.
    virtual std::optional<std::vector<Value>> Members() { return std::nullopt; }
    // Names that the object answers to, for a check before a call; empty when the object cannot tell.
    virtual bool Has(const QString& /*name*/) const { return true; }
    // What `Is` compares: two wrappers of one interface are one object.
    virtual const void* Identity() const { return this; }
};

class Value {
public:
    Value() = default;
    static Value Null() { return Value(Type::Null); }
    static Value Integer(std::int16_t v);
    static Value Long(std::int32_t v);
    static Value Single(float v);
    static Value Double(double v);
    // A Currency of so many ten-thousandths.
    static Value Currency(std::int64_t tenThousandths);
    static Value Date(double oleDate);
    static Value Boolean(bool v);
    static Value Byte(std::uint8_t v);
    static Value String(QString v);
    static Value Error(std::int32_t code);
    // What an empty position of a call's argument list passes: the error value of an argument not given.
    static Value Missing() { return Error(kMissingArgument); }
    static constexpr std::int32_t kMissingArgument = static_cast<std::int32_t>(0x80020004u);
    static Value ObjectOf(std::shared_ptr<Object> object);  // null gives Nothing
    static Value Nothing() { return ObjectOf(nullptr); }
    static Value ArrayOf(std::shared_ptr<ArrayData> array);

    Type type() const { return type_; }
    bool IsEmpty() const { return type_ == Type::Empty; }
    bool IsNull() const { return type_ == Type::Null; }
    bool IsObject() const { return type_ == Type::Object; }
    bool IsArray() const { return type_ == Type::Array; }
    bool IsString() const { return type_ == Type::String; }
    bool IsNumeric() const;  // a number, a boolean, a date, or Empty

    // The payloads, without conversion.
    std::int32_t RawInt() const { return n_.i; }
    double RawDouble() const { return n_.d; }
    float RawSingle() const { return n_.f; }
    std::int64_t RawCurrency() const { return n_.c; }
    const QString& RawString() const { return s_; }
    QString& MutableString() { return s_; }
    const std::shared_ptr<Object>& RawObject() const { return o_; }
    const std::shared_ptr<ArrayData>& RawArray() const { return a_; }

    // The coercions of the language; they throw the language's ScriptError (13, 6, 94) when the value does not
    // convert.
    double ToDouble() const;  // error 6 for a NaN or an infinity that a component handed the program
    // The number as ToDouble gives it, but a NaN or an infinity goes on to a component as it came.
    double ToHostDouble() const;
    std::int32_t ToLong() const;      // rounded half to even
    std::int16_t ToInteger() const;   // rounded half to even
    std::uint8_t ToByte() const;      // rounded half to even, 0 to 255
    std::int64_t ToCurrency() const;  // in ten-thousandths, rounded half to even; error 6 beyond the range
    bool ToBoolean() const;
    QString ToString() const;
    double ToDate() const;
    std::shared_ptr<Object> ToObject() const;  // error 424 unless an object; null for Nothing

    // A deep copy for assignment: arrays are values in the language. `made`, when given, grows by the bytes of the
    // arrays that the copy made.
    Value Copy(std::size_t* made = nullptr) const;

private:
    friend struct ArrayData;
    explicit Value(Type type) : type_(type) {}

    Type type_ = Type::Empty;
    union {
        std::int32_t i;
        double d;
        float f;
        std::int64_t c;
    } n_{.d = 0};
    QString s_;
    std::shared_ptr<Object> o_;
    std::shared_ptr<ArrayData> a_;
};

// An array of any rank; the first index runs fastest, as the language stores them, so that ReDim Preserve of the
// last dimension keeps every element in place.
struct ArrayData {
    std::vector<std::int32_t> upper;  // the upper bound of each dimension; the lower bounds are 0
    std::vector<Value> elements;
    int locks = 0;       // elements passed by reference: the array may not be resized meanwhile
    bool fixed = false;  // declared with its bounds (Dim a(3)): ReDim refuses it

    ArrayData() = default;
    ArrayData(const ArrayData&) = default;
    ArrayData(ArrayData&&) = default;
    ArrayData& operator=(const ArrayData&) = default;
    ArrayData& operator=(ArrayData&&) = default;
    // Frees the elements in order through FreeInOrder: `a = Array(a)` repeated nests arrays as deep as the loop runs.
    ~ArrayData();

    // The element's offset, or error 9.
    std::size_t Offset(std::span<const std::int32_t> indices) const;
    static std::shared_ptr<ArrayData> Make(std::vector<std::int32_t> upper);
};

// Frees `values` in their order, each with all that it alone held before the next, as the language ends them: an
// array or an instance that goes with a value gives its own values to free in its place. The values wait in a list
// rather than on the machine stack, so that no depth of nesting can exhaust it; a freeing within another joins it.
void FreeInOrder(std::vector<Value>&& values);

// Parses a text as the language reads numbers: blanks around, a sign, decimals with '.', an exponent, &H and &O.
std::optional<double> ParseNumber(const QString& text);
// Formats a number as CStr does: up to 15 significant digits for a Double, 7 for a Single, with an exponent beyond.
QString FormatNumberText(double value, int significant);
// A Currency as CStr gives it: up to four decimals, no trailing zeros.
QString FormatCurrencyText(std::int64_t tenThousandths);
// Dates: the OLE date (days since 30 December 1899, the fraction being the time) and its parts. The language's dates
// run from 1 January 100 to 31 December 9999.
constexpr double kEarliestDate = -657434;
constexpr double kLatestDate = 2958466;  // exclusive: the first day after 31 December 9999
QString FormatDateText(double oleDate);
std::optional<double> ParseDateText(const QString& text);

}  // namespace tv::script
