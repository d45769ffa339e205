/*
 * Initialize comes first, CreateForm is given Form1, and Run's result becomes the exit code.
 */
#include "Unit1.h"

int main() {
  vcl::Application->Initialize();
  vcl::Application->CreateForm(Form1);
  return vcl::Application->Run();
}
