/*
 * Expresses what the formula language must do as plain text, so that one kind of table row covers
 * parsing, evaluation and error boxes alike. Shape walks a parsed tree and Describe renders a
 * computed value, using ShortestText for reals; their output is what rows carry after "tree " and
 * "= ". A change of spelling in either function therefore breaks rows although the language is
 * unchanged. Nothing here keeps state, and the definitions are inline, so several test files can
 * include them.
 */
#pragma once
// The formula texts the language tests read, with what each must give, and
// the small helpers that write a tree or a value as text. The hostile-text
// test mutates the same texts.

#include "reports/expr/ExprTree.h"
#include "reports/expr/ExprValue.h"

#include <QString>
#include <charconv>
#include <string>

namespace orbela::test {

// expect:
//   "= <value>"  the text parses and evaluates to the value (see Describe);
//   "tree <s>"   the text parses to the tree shape (see Shape);
//   "box <text>" parsing fails with exactly this one error box.
// statement: evaluated while the fake statement is installed.
struct TExprCase {
    // Contains Czech and Cyrillic letters, so it has to be decoded as Unicode text before parsing.
    // Box positions count characters, not bytes, and point one past the offending symbol: in "1 +
    // Ж" the letter is the fifth character and the box says 6. After a line break the count starts
    // again.
    const char* text;
    // Compared as a whole, so trailing blanks matter: "= text " is an empty string, whereas "=
    // empty" is no value at all.
    const char* expect;
    // The same text may stand in the table both ways, as "ABC + 1" does, because names resolve
    // differently with and without a statement.
    bool statement = false;
};

// Some results need working out. Integer results beyond 32 bits turn real, as in 2147483647+1. DIV
// rounds its operands first: 7.6 becomes 8, and 8 DIV 2 is 4. AVGW takes pairs of weight and
// value: (1*10 + 3*20) / 4 = 17.5; when the weights add up to zero the sum stays undivided, 10 -
// 20 = -10. The second argument of ROUND is a power of ten, so 2 rounds to hundreds and -2 to
// hundredths. A backslash in a string takes up to three decimal digits, modulo 256: 300 gives 44,
// a comma.
inline const TExprCase kExprCases[] = {
    // Nothing to read.
    {"", "= empty"},
    {"  { a { b } c }  ", "= empty"},
    // Syntax errors: the position, the symbol found and the symbols expected.
    {"1 2", "box Pozice: 4 \rNalezen symbol: 2\rOčekávaný symbol: "
            "DIV,MOD,<konec>,,,ampersand,|,/,*,+,-,),<=>,=>,=,<>,>,>=,<,<=."},
    {"1 + )", "box Pozice: 6 \rNalezen symbol: )\rOčekávaný symbol: "
              "identifikátor,celé číslo,reálné číslo,datum,čas,řetězec,(."},
    {"(1", "box Pozice: 3 \rNalezen symbol: <konec>\rOčekávaný symbol: )."},
    {"1)", "box Pozice: 3 \rNalezen symbol: )\rOčekávaný symbol: <konec>."},
    {"1 +\n2 2", "box Řádek: 2, pozice: 4 \rNalezen symbol: 2\rOčekávaný symbol: "
                 "DIV,MOD,<konec>,,,ampersand,|,/,*,+,-,),<=>,=>,=,<>,>,>=,<,<=."},
    {"1 +\r\n)", "box Řádek: 2, pozice: 2 \rNalezen symbol: )\rOčekávaný symbol: "
                 "identifikátor,celé číslo,reálné číslo,datum,čas,řetězec,(."},
    {"--1", "box Pozice: 3 \rNalezen symbol: -\rOčekávaný symbol: "
            "identifikátor,celé číslo,reálné číslo,datum,čas,řetězec,(."},
    {"F()", "box Pozice: 4 \rNalezen symbol: )\rOčekávaný symbol: "
            "identifikátor,celé číslo,reálné číslo,datum,čas,řetězec,(."},
    {"A B", "box Pozice: 4 \rNalezen symbol: B\rOčekávaný symbol: "
            "DIV,MOD,<konec>,,,.,..,ampersand,|,/,*,+,-,(,),<=>,=>,=,<>,>,>=,<,<=."},
    {"PM311..X", "box Pozice: 9 \rNalezen symbol: X\rOčekávaný symbol: "
                 "celé číslo,reálné číslo,datum,čas,řetězec."},
    {"F(1 2)", "box Pozice: 6 \rNalezen symbol: 2\rOčekávaný symbol: "
               "DIV,MOD,<konec>,,,ampersand,|,/,*,+,-,),<=>,=>,=,<>,>,>=,<,<=."},
    // Characters, strings, comments.
    {"1 # 2", "box Pozice: 4\rNepovolený znak (#)."},
    {"1 + Ж", "box Pozice: 6\rNepovolený znak (Ж)."},
    {"'abc", "box Neukončený řetězec."},
    {"{ a { b }", "box Neukončený komentář."},
    {"'it''s'", "= text it's"},
    {"'\\65\\066'", "= text AB"},
    {"'a\\b'", "= text a\\b"},
    {"'a\\\\b'", "= text a\\b"},
    {"'a\\'", "= text a\\"},
    {"'a\\''b'", "= text a\\'b"},
    {"'\\232\\300'", "= text č,"},
    {"'\\1000'", "= text d0"},
    {"čas1 + ŘÁDEK", "tree (+ ČAS1 ŘÁDEK)"},
    {"1\r2 + 1", "= int 13"},
    // Literals the program cannot convert.
    {"2147483647", "= int 2147483647"},
    {"2147483648", "box '2147483648' není platné celé číslo"},
    {"31.2.2001", "box '31.2.2001' není platné datum"},
    {"25:00", "box '25:00' není platný čas"},
    {"1E400", "box '1E400' není platné číslo"},
    {"1E-400", "= real 0"},
    {"31.12.2001", "= date 31.12.2001"},
    {"12:30", "= datetime 0.5208333333333334"},
    {"6:00:30.5", "= datetime 0.25035300925925924"},
    // Tree shapes: associativity, prefixes, names, calls, ranges.
    {"2-3-4", "tree (- (- 2 3) 4)"},
    {"-2*3", "tree (* (- 2) 3)"},
    {"1<2<3", "tree (< (< 1 2) 3)"},
    {"^A & B | C <=> D => E", "tree (=> (<=> (| (& (^ A) B) C) D) E)"},
    {"1+2*3 = 7", "tree (= (+ 1 (* 2 3)) 7)"},
    {"A.B.C", "tree (. A (. B C))"},
    {"F(1, G(2), 3)", "tree (call F (, 1 (, (call G 2) 3)))"},
    {"V01.R12(1)", "tree (. V01 (call R12 1))"},
    {"PM311..315", "tree (.. PM311 315)"},
    {"1..5", "box Pozice: 4 \rNalezen symbol: ..\rOčekávaný symbol: "
             "DIV,MOD,<konec>,,,ampersand,|,/,*,+,-,),<=>,=>,=,<>,>,>=,<,<=."},
    {"7 div 2 + 7 Mod 2", "= int 4"},
    // Arithmetic.
    {"-2*3", "= int -6"},
    {"2-3-4", "= int -5"},
    {"7 DIV 2", "= int 3"},
    {"7 MOD 2", "= int 1"},
    {"7/2", "= real 3.5"},
    {"1 | 1/0", "= bool true"},
    {"0 & 1/0", "= bool false"},
    {"1/0", "= empty"},
    {"2147483647+1", "= real 2147483648"},
    {"-2147483647-2", "= real -2147483649"},
    {"(-2147483647-1) DIV -1", "= real 2147483648"},
    {"-(-2147483647-1)", "= real 2147483648"},
    {"65536*65536", "= real 4294967296"},
    {"7 MOD 0", "= empty"},
    {"7 DIV 0", "= empty"},
    {"7.6 DIV 2", "= int 4"},
    {"1E308*10", "= empty"},
    {"1E308*10 > 0", "= empty"},
    {"0.1+0.2", "= real 0.30000000000000004"},
    // Conversions between kinds.
    {"'12'+3", "= int 15"},
    {"'1.5'*2", "= real 3"},
    {"'a'+1", "= empty"},
    {"'a'+'b'", "= text ab"},
    {"(1<2)+1", "= int 2"},
    {"(1<2)=1", "= bool true"},
    {"(1>2)*5", "= int 0"},
    {"'a'<'b'", "= bool true"},
    {"'ch'>'h'", "= bool true"},
    {"'A'='a'", "= bool false"},
    {"'10'>9", "= bool true"},
    {"31.12.2001 + 1", "= real 37257"},
    {"1.1.2001 < 2.1.2001", "= bool true"},
    {"^0", "= bool true"},
    {"^'x'", "= empty"},
    {"1 => 0", "= bool false"},
    {"0 => 1/0", "= bool true"},
    {"1 <=> 2", "= bool true"},
    // Functions.
    {"MIN(1.5, 2.7)", "= real 1.5"},
    {"MAX(3)", "= real 3"},
    {"min(3, 1, 2)", "= real 1"},
    {"MIN(1, 'x')", "= empty"},
    {"AVG(1, 2, 4)", "= real 2.3333333333333335"},
    {"AVGW(1, 10, 3, 20)", "= real 17.5"},
    {"AVGW(1, 10, -1, 20)", "= real -10"},
    {"AVGW(1, 10, 3)", "= empty"},
    {"ROUND(1234.5)", "= real 1235"},
    {"ROUND(-1234.5)", "= real -1235"},
    {"ROUND(1234.567, -2)", "= real 1234.57"},
    {"ROUND(1250, 2)", "= real 1300"},
    {"ROUND(1, 21)", "= empty"},
    {"ROUNDUP(1.01, -1)", "= real 1.1"},
    {"ROUNDUP(0)", "= real 0"},
    {"ROUNDDOWN(-1.99)", "= real -1"},
    {"GRZ(-5) + GRZ(5) + LEZ(-3) + LEZ(3)", "= real 2"},
    {"ABS(-2, 99)", "= real 2"},
    {"COND(1 > 2, 10, 20)", "= int 20"},
    {"COND(1, 2)", "= empty"},
    {"FOO(1)", "= empty"},
    // Outside a statement's computation.
    {"ABC + 1", "= empty"},
    {"TYPUCTU(311)", "= text "},
    {"AKTZUST(311)", "= real 0"},
    // Inside one.
    {"PM311 * 2", "= real 24691356", true},
    {"R1 + R2", "= real 30", true},
    {"V01.R5 + R5.LAST + V01.R12.LAST", "= real 14", true},
    {"PM311..315", "= real 100", true},
    {"R5..7", "= real 1000", true},
    {"PM999 + 1", "= empty", true},
    {"ABC + 1", "= empty", true},
    {"TYPUCTU(311) + TYPUCTU(321)", "= text AP", true},
    {"AKTZUST(311) + AKTZUST(321) + PASZUST(321)", "= real 110", true},
    {"(R1 > 0) * R1", "= real 10", true},
};

// Writes the tree in prefix form by recursion, which makes associativity visible: 2-3-4 gives (-
// (- 2 3) 4). Argument lists nest to the right, so F(1, G(2), 3) gives (call F (, 1 (, (call G 2)
// 3))).
inline QString Shape(const reports::TEvalNode* n)
{
    using K = reports::TTokenKind;
    // Seen for an empty tree or for a node that has a left child but no right one; a missing left
    // child is handled below and leaves no mark.
    if (!n)
        return "_";
    // Strings are quoted so that the text '7' and the number 7 give different shapes.
    if (!n->Left && !n->Right)
        return n->Kind() == K::tkString ? "'" + n->Token.Text + "'" : n->Token.Text;
    // A call is a node whose token is the opening parenthesis, with the function name on the left
    // and the arguments on the right.
    const QString op = n->Kind() == K::tkOpen ? QString("call") : n->Token.Text;
    // A prefix operator keeps its operand on the right, so -2 gives (- 2) and cannot be confused
    // with a subtraction.
    if (!n->Left)
        return "(" + op + " " + Shape(n->Right.get()) + ")";
    return "(" + op + " " + Shape(n->Left.get()) + " " + Shape(n->Right.get()) + ")";
}

// Without a precision, to_chars gives the fewest digits that read back as the same double,
// whatever the locale. Equal texts thus mean equal values: 0.1+0.2 shows as 0.30000000000000004,
// not 0.3.
inline QString ShortestText(double v)
{
    // The shortest form of any double fits well within 64 characters, so the error code needs no
    // check.
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    // to_chars writes no terminating zero, hence the explicit length.
    return QString::fromLatin1(buf, int(r.ptr - buf));
}

// Puts the kind before the value, so a row also fixes the result type: MAX(3) must give "real 3",
// and "int 3" would fail.
inline QString Describe(const reports::TExprValue& v)
{
    using V = reports::TValueKind;
    switch (v.Kind) {
    case V::vkEmpty: return "empty";
    case V::vkInteger: return "int " + QString::number(v.Int);
    case V::vkReal: return "real " + ShortestText(v.Real);
    case V::vkBoolean: return v.Bool ? "bool true" : "bool false";
    case V::vkString: return "text " + v.Str;
    case V::vkDateTime:
        // A moment is a count of days with the time as its fraction. A whole number prints as a
        // date; otherwise the raw number is shown, as for 12:30, which is 12.5 / 24 =
        // 0.5208333333333334.
        if (v.Real == double(qint64(v.Real)))
            return "date " + lib::DateToStr(v.Real);
        return "datetime " + ShortestText(v.Real);
    }
    // Reached only for a kind the switch doesn't list; the empty text matches no expectation in
    // the table.
    return {};
}

} // namespace orbela::test
