#pragma once
// Parts that link large libraries (the web engine, multimedia, printing, mail's protocol
// and MIME libraries) live in modules beside the executable and are loaded on first use,
// so a start maps none of them. A module exposes plain C entry points; the executable
// exports its own symbols, so a module shares the program's single data module, seams
// and settings instead of holding copies of them.
#include <QString>
#include <QtGlobal>

namespace qm {

// The entry point symbol of the module file (for example "libquillmate-mail.so"), loading
// the module on first use (it stays loaded); nullptr with the reason in *error.
QFunctionPointer resolveModule(const QString &fileName, const char *symbol, QString *error);

// An entry point that programs linking the part in (tests, benchmarks) register, or else
// the one the module exports.
template <typename Function> class ModuleEntry {
public:
    constexpr ModuleEntry(const char *fileName, const char *symbol) : fileName_(fileName), symbol_(symbol) { }
    void set(Function function) { function_ = function; }
    // The entry point, or nullptr with the reason in *error.
    Function get(QString *error)
    {
        if (!function_)
            function_ = reinterpret_cast<Function>(resolveModule(QString::fromLatin1(fileName_), symbol_, error));
        return function_;
    }

private:
    const char *fileName_;
    const char *symbol_;
    Function function_ = nullptr;
};

} // namespace qm
