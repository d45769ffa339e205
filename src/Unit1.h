// The main window: the move text, four limb circles and three commands.
#pragma once

#include <string_view>

#include "moves.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/stdctrls.h"

// The main window's layout text, embedded at build time.
std::string_view Unit1Layout();

class TForm1 : public vcl::TForm {
 public:
  vcl::TMemo* Memo1 = nullptr;
  vcl::TLabel* Label1 = nullptr;
  vcl::TButton* Button1 = nullptr;
  vcl::TPanel* Panel1 = nullptr;
  vcl::TLabel* Label2 = nullptr;
  vcl::TLabel* Label3 = nullptr;
  vcl::TLabel* Label4 = nullptr;
  vcl::TLabel* Label5 = nullptr;
  vcl::TShape* Shape4 = nullptr;
  vcl::TShape* Shape1 = nullptr;
  vcl::TShape* Shape2 = nullptr;
  vcl::TShape* Shape3 = nullptr;
  vcl::TButton* Button2 = nullptr;
  vcl::TButton* Button3 = nullptr;

  void Button1Click(vcl::TObject* Sender);  // Start: call one random move
  void Button2Click(vcl::TObject* Sender);  // Exit
  void Button3Click(vcl::TObject* Sender);  // Restart: whiten the circles

  // Reads the given layout; the program always uses the embedded one.
  explicit TForm1(vcl::TComponent* AOwner, std::string_view layout = Unit1Layout());
  std::string_view ClassName() const override { return "TForm1"; }

  vcl::TShape* Circle(TLimb limb) const;
};

extern TForm1* Form1;
