/*
 * Runs the game window: a layout text supplies the controls and ties their events to the three
 * click handlers. Start picks a memo line, shows it in Label1 and looks it up in Moves, whose limb
 * leads through Circle to the shape to paint. Circles keep their colours between presses until
 * Restart whitens them.
 */
#include "Unit1.h"

#include "vcl/system.h"

using namespace vcl;

TForm1* Form1 = nullptr;

TForm1::TForm1(TComponent* AOwner, std::string_view layout) : TForm(AOwner) {
  ReadLayout(layout,
             {{
                  BindField("Memo1", Memo1),
                  BindField("Label1", Label1),
                  BindField("Button1", Button1),
                  BindField("Panel1", Panel1),
                  BindField("Label2", Label2),
                  BindField("Label3", Label3),
                  BindField("Label4", Label4),
                  BindField("Label5", Label5),
                  BindField("Shape4", Shape4),
                  BindField("Shape1", Shape1),
                  BindField("Shape2", Shape2),
                  BindField("Shape3", Shape3),
                  BindField("Button2", Button2),
                  BindField("Button3", Button3),
              },
              {
                  {"Button1Click", [this](TObject* Sender) { Button1Click(Sender); }},
                  {"Button2Click", [this](TObject* Sender) { Button2Click(Sender); }},
                  {"Button3Click", [this](TObject* Sender) { Button3Click(Sender); }},
              }});
}

// Shape numbers do not follow limb order: the left hand is Shape4. Null comes back just for a
// value outside the four limbs, which no entry of Moves holds.
TShape* TForm1::Circle(TLimb limb) const {
  switch (limb) {
    case TLimb::LeftHand: return Shape4;
    case TLimb::RightHand: return Shape1;
    case TLimb::LeftFoot: return Shape2;
    case TLimb::RightFoot: return Shape3;
  }
  return nullptr;
}

void TForm1::Button1Click(TObject*) {
  Randomize();
  const int i = Random(16);
  Label1->SetCaption(Memo1->Lines()[i]);
  // The circle follows from the line's text, not from its index: a line that
  // names no move is shown and paints nothing.
  for (const TMove& move : Moves)
    if (Memo1->Lines()[i] == move.text) Circle(move.limb)->SetBrushColor(move.color);
}

// Closes through the global Form1, not this, so Form1 must be set before a click arrives.
void TForm1::Button2Click(TObject*) { Form1->Close(); }

void TForm1::Button3Click(TObject*) {
  for (TShape* circle : {Shape3, Shape1, Shape2, Shape4}) circle->SetBrushColor(clWhite);
}
