// The generator's CAD application proxy: how the generator presents itself to the catalog host
// and its scripts as a CAD application. It answers the CAD name ("wildfire") and the release it
// is built for, shows the host's messages in an information box, and hands out the script objects
// of the session ("iface.cadapplication": a new scripting root) and of the PDM server
// ("iface.proewindchill": a new connector); every other name is the base proxy's. Scripts reach
// the base's script methods; the class has no create function, so the engine never makes it by
// name: the program entry makes one and binds it as the application.
//
// Each operation of its own writes a trace entry with its signature on entry and an empty one on
// leaving, whether tracing is on or not (the log service decides what it keeps).
#pragma once

#include "QuilCadComm/cadApplicationProxy.h"

class ProEWildfireProxy : public QuilCadComm::cadApplicationProxyC {
 public:
  ProEWildfireProxy() = default;
  ~ProEWildfireProxy() override = default;
  const proxyMemberDescListS* getProxyTypeInfo() const override { return &descriptor; }

  // The two names above (without regard to case): a new object into out (empty when it cannot be
  // made) and 0; any other name as the base answers it.
  [[nodiscard]] unsigned getObject(const mzComStringC& name, mzIDispatchC& out) override;
  // 0, as the base answers.
  int32_t OnApplicationInitialized() override;
  int32_t OnGuiInitialized() override;
  int32_t OnScriptingInitialized() override;
  int32_t OnCommandLineInitialized() override;
  // "wildfire"; the release ("5", "4" or "3"); 0.
  [[nodiscard]] unsigned getCadName(mzComStringC& cadName) override;
  [[nodiscard]] unsigned getCadVersion(mzComStringC& cadVersion) override;

  // The host's message box, titled "QUILMARC" with one "ok" button and the information icon;
  // the buttons asked for are ignored and the reply is left as it was. 0.
  unsigned showMessageBox(const mzComStringC& msg, int32_t buttons, int32_t& reply) override;
  unsigned showWindowMessage(const mzComStringC& msg) override;

  // "ProEWildfireProxy": base cadApplicationProxyC, no members, alias, flags or create function.
  static const proxyMemberDescListS descriptor;
};
