// Fixture of the locale check: a spin box or date box made without a locale.
void boxes(QWidget* parent)
{
    auto* size = new QDoubleSpinBox(parent);
    QDateTimeEdit when(parent);
    QDateTimeEdit* shown = nullptr;
    auto* date = new QDateEdit(parent); // process-locale: given the runtime's below
    date->setLocale(vb::locale().names);
}

void validators(QLineEdit* box)
{
    box->setValidator(new QIntValidator(0, 9, box));
}
