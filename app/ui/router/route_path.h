#pragma once

// A route constant that carries the type of its argument, so a push with the wrong argument is a
// compile error instead of a "Page not found" at run time.
//
//   router->push(routes::play, channel);   // RequiredRoute<Channel>
//   router->push(routes::quad);            // OptionalRoute<QuadViewArgs>: the builder gets QuadViewArgs{}
//   router->push(routes::settings);        // PlainRoute

#include <QString>

namespace velmora {

struct NoArgument
{
};

template<typename T, bool Optional>
struct RoutePath
{
    using Argument = T;
    static constexpr bool optionalArgument = Optional;

    const char *path;

    [[nodiscard]] QString location() const { return QString::fromLatin1(path); }
};

using PlainRoute = RoutePath<NoArgument, false>;
template<typename T>
using RequiredRoute = RoutePath<T, false>;
template<typename T>
using OptionalRoute = RoutePath<T, true>;

}  // namespace velmora
