// Syntax tree of a Structured Text source.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace iec2c {

struct Expr;
struct Stmt;
struct TypeExpr;
using ExprPtr = std::unique_ptr<Expr>;
using StmtPtr = std::unique_ptr<Stmt>;
using TypeExprPtr = std::shared_ptr<TypeExpr>;
using StmtList = std::vector<StmtPtr>;

struct SrcPos
{
    int file = 0; // index into the compiler's file table
    int line = 0;
    int col = 0;
};

struct Expr
{
    enum Kind {
        IntLit, // text holds the digits (base handled), ival the value
        RealLit,
        BoolLit,
        StrLit, // sval: decoded bytes
        TimeLit, // typeName TIME/TOD/DATE/DT, ival
        TypedLit, // typeName + inner literal in args[0]
        EnumLit, // typeName#name
        Name, // name
        Member, // args[0].name
        Index, // args[0][args[1..]]
        Call, // name(params)
        Unary, // op, args[0]
        Binary // op, args[0], args[1]
    } kind;
    SrcPos pos;
    int depth = 1; // levels of the tree below and including this node
    std::string name; // identifier (upper case) or operator
    std::string typeName; // typed literals
    std::string sval;
    long double rval = 0;
    unsigned long long ival = 0; // magnitude of integer literals
    bool negative = false; // literal carries a sign
    std::vector<ExprPtr> args;
    // call parameters
    struct Param
    {
        std::string name; // empty: positional
        bool output = false; // =>
        bool negated = false; // NOT x => (unused, kept for syntax)
        ExprPtr value;
        SrcPos pos;
    };
    std::vector<Param> params;
};

struct InitValue
{
    enum Kind { Single, ArrayList, StructList } kind = Single;
    ExprPtr expr;
    SrcPos pos;
    // array list: (repeat count, value or null)
    struct Item
    {
        unsigned long long repeat = 1;
        std::shared_ptr<InitValue> value;
        SrcPos pos; // of the repetition count, or of the value
    };
    std::vector<Item> items;
    std::vector<std::pair<std::string, std::shared_ptr<InitValue>>> fields;
};
using InitPtr = std::shared_ptr<InitValue>;

struct TypeExpr
{
    enum Kind { Named, Array, Struct, Enum, Subrange, String } kind = Named;
    SrcPos pos;
    std::string name; // Named: type name; Subrange: base name
    // Array
    std::vector<std::pair<ExprPtr, ExprPtr>> dims;
    TypeExprPtr elem;
    // Struct
    struct Field
    {
        std::string name;
        TypeExprPtr type;
        InitPtr init;
        SrcPos pos;
    };
    std::vector<Field> fields;
    // Enum (name: the base type, empty when none is given)
    std::vector<std::string> values;
    std::vector<ExprPtr> valueExprs; // the value's number, null when not given
    // Subrange
    ExprPtr lo, hi;
    // String: the declared length, null when none is given
    ExprPtr length;
};

struct VarDecl
{
    std::string name; // empty: AT %IX0.1 : BOOL declares the address itself
    SrcPos pos;
    TypeExprPtr type;
    InitPtr init;
    std::string location; // "%IX0.0", "%I*" (completed in VAR_CONFIG), empty when not located
    char edge = 0; // 'R' for R_EDGE, 'F' for F_EDGE
};

enum class VarSection { Var, Input, Output, InOut, External, Global, Temp };

struct VarBlock
{
    VarSection section = VarSection::Var;
    bool constant = false;
    bool retain = false;
    bool nonRetain = false;
    SrcPos pos;
    std::vector<VarDecl> vars;
};

struct Stmt
{
    enum Kind { Assign, CallStmt, If, Case, For, While, Repeat, Exit, Return, Empty } kind;
    SrcPos pos;
    ExprPtr target; // Assign: lvalue; For: control variable name expr
    ExprPtr value; // Assign: rhs; CallStmt: the call; If/While/Repeat: condition; For: start; Case: selector
    ExprPtr to, by; // For
    StmtList body; // If then-branch, loops
    std::vector<std::pair<ExprPtr, StmtList>> elsifs;
    StmtList elseBody;
    struct CaseLabel
    {
        ExprPtr lo, hi; // hi null: single value
    };
    struct CaseArm
    {
        std::vector<CaseLabel> labels;
        StmtList body;
        SrcPos pos;
    };
    std::vector<CaseArm> arms;
};

enum class PouKind { Function, FunctionBlock, Program };

struct Pou
{
    PouKind kind = PouKind::Program;
    std::string name;
    SrcPos pos;
    SrcPos endPos;
    TypeExprPtr returnType; // functions
    std::vector<VarBlock> blocks;
    StmtList body;
    bool library = false;
};

struct TypeDecl
{
    std::string name;
    SrcPos pos;
    TypeExprPtr type;
    InitPtr init;
};

struct TaskDecl
{
    std::string name;
    SrcPos pos;
    ExprPtr single; // SINGLE := var
    ExprPtr interval; // INTERVAL := T#...
    ExprPtr priority;
};

struct ProgramInstance
{
    std::string name;
    std::string task; // empty: no task
    std::string type;
    bool retain = false;
    SrcPos pos;
    std::vector<Expr::Param> params;
};

struct Resource
{
    std::string name;
    SrcPos pos;
    std::vector<VarBlock> globals;
    std::vector<TaskDecl> tasks;
    std::vector<ProgramInstance> programs;
};

// A VAR_CONFIG line: a variable of one instance completed with an address or
// given an initial value of its own.
struct InstanceInit
{
    std::vector<std::string> path; // [resource.] program instance {. function block instance} . variable
    SrcPos pos;
    std::string location; // empty: none
    TypeExprPtr type;
    InitPtr init;
};

struct Configuration
{
    std::string name;
    SrcPos pos;
    std::vector<VarBlock> globals;
    std::vector<Resource> resources;
    std::vector<InstanceInit> instanceInits;
};

struct Unit
{
    std::vector<TypeDecl> types;
    std::vector<std::unique_ptr<Pou>> pous;
    std::vector<Configuration> configs;
};

} // namespace iec2c
