#pragma once
// Parts that link large libraries (the web engine, multimedia, printing, mail's protocol
// and MIME libraries) live in modules beside the executable and are loaded on first use,
// so a start maps none of them. A module exposes plain C entry points that make objects
// of the typed interfaces in src/core (the *seam.h headers); the program calls the
// modules only through those. The executable exports its own symbols, so a module shares
// the program's single data module, seams and settings instead of holding copies of them.
#include <QString>
#include <QtGlobal>
#include <utility>

namespace qm {

// The entry point symbol of the module file (for example "libquillmate-mail.so"), loading
// the module on first use (it stays loaded); nullptr with the reason in *error.
QFunctionPointer resolveModule(const QString &fileName, const char *symbol, QString *error);

// One entry point of a module: the one that programs linking the part in (tests,
// benchmarks) register, or else the one the module exports. mayLoad, when given, says
// whether the module can be loaded at all (false with the reason in *error).
template <typename Function> class ModuleEntry {
public:
    using MayLoad = bool (*)(QString *error);
    constexpr ModuleEntry(const char *fileName, const char *symbol, MayLoad mayLoad = nullptr)
        : fileName_(fileName), symbol_(symbol), mayLoad_(mayLoad)
    {
    }
    void set(Function function) { function_ = function; }
    // The entry point, or nullptr with the reason in *error.
    Function get(QString *error)
    {
        if (!function_ && (!mayLoad_ || mayLoad_(error)))
            function_ = reinterpret_cast<Function>(resolveModule(QString::fromLatin1(fileName_), symbol_, error));
        return function_;
    }
    // Calls the entry point; what it returns, or a null result with the reason in *error.
    template <typename... Args> auto make(QString *error, Args &&...args)
    {
        using Result = decltype(std::declval<Function>()(std::forward<Args>(args)...));
        Function function = get(error);
        return function ? function(std::forward<Args>(args)...) : Result{};
    }

private:
    const char *fileName_;
    const char *symbol_;
    MayLoad mayLoad_;
    Function function_ = nullptr;
};

} // namespace qm
