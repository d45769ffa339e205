// Bus addresses as the Linux backend reads them before Qt connects: the
// places a client tries, in order, their escapes undone; and a path
// written back as an address.
#include <gtest/gtest.h>

#include "qt/dbus_peer.h"

namespace {

using vcl::dbus::TBusPlace;

TEST(BusAddress, GivesEachPlaceInOrderWithItsEscapesUndone) {
  const struct {
    const char* address;
    std::vector<std::pair<TBusPlace::TKind, std::string>> places;
  } cases[] = {
      {"unix:path=/run/user/1000/bus", {{TBusPlace::kPath, "/run/user/1000/bus"}}},
      {"unix:abstract=/tmp/dbus-Xy,guid=0123abcd", {{TBusPlace::kAbstract, "/tmp/dbus-Xy"}}},
      {"unix:guid=0123abcd,path=/tmp/a%2cb%3bc%25", {{TBusPlace::kPath, "/tmp/a,b;c%"}}},
      {"tcp:host=localhost,port=1;unix:path=/b", {{TBusPlace::kOther, ""}, {TBusPlace::kPath, "/b"}}},
      {"unix:path=/a;;unix:abstract=b;", {{TBusPlace::kPath, "/a"}, {TBusPlace::kAbstract, "b"}}},
      {"unix:runtime=yes", {{TBusPlace::kOther, ""}}},
      {"", {}},
      // What cannot be parsed has no places at all.
      {"unix", {}},
      {"unix:path", {}},
      {"unix:path=/a%2", {}},
      {"unix:path=/a%zz", {}},
  };
  for (const auto& c : cases) {
    std::vector<std::pair<TBusPlace::TKind, std::string>> places;
    for (const TBusPlace& place : vcl::dbus::ParseAddress(c.address)) places.emplace_back(place.kind, place.socket);
    EXPECT_EQ(places, c.places) << c.address;
  }
}

TEST(BusAddress, EscapesAPathSoThatItReadsBack) {
  const std::string path = "/run/user/1000/a b,c;d%e=f\xd0\xb6/bus";
  const std::string escaped = vcl::dbus::Escaped(path);
  EXPECT_EQ(escaped, "/run/user/1000/a%20b%2cc%3bd%25e%3df%d0%b6/bus");
  const auto places = vcl::dbus::ParseAddress("unix:path=" + escaped);
  ASSERT_EQ(places.size(), 1u);
  EXPECT_EQ(places[0].socket, path);
}

}  // namespace
