// The project configuration without its dialog: its element in the project file, its bindings and their
// application.
#include "host/project/configuration.h"
#include "tests/host/file/file_fixture.h"

#include "host/workbench/editing.h"
#include "platform/window/post.h"

#include <QLocale>

namespace tv {
namespace {

// Builds a configuration of tabs, parameters and bindings over components dropped into a model,
// then checks how it is applied, saved, reloaded and unbound. Values go from a parameter's text
// through its bindings into component properties. For the file, a save passes the configuration
// and its model to the project writer, and a load resolves each stored GUID against the second
// model. A binding holds a component index that means something only in its own model, so the
// tests compare components by GUID and treat -1 as unbound.
class ConfigurationTest : public FileTest {
protected:
    void SetUp() override {
        FileTest::SetUp();
        pages->CreatePageFrame(QStringLiteral("Схема"));
        first = Drop("JOV.Const.1", 0, false, 10, 20);
        second = Drop("JOV.Const.1", 0, false, 10, 120);
        table = Drop("JOV.TableCtrl.1", 0, true, 300, 40);
        DeliverPostedMessages();
    }
    // Two tabs of two parameters, each parameter bound to one property.
    void Fill() {
        // Indexed by tab, then parameter. The table is bound through its operator instance, the
        // other three through scheme instances, so both kinds pass through the file.
        const std::pair<int, const char*> bound[2][2] = {{{first.scheme, "Value"}, {second.scheme, "Value"}},
                                                         {{table.op, "TextSize"}, {first.scheme, "Caption"}}};
        for (int t = 0; t < 2; ++t) {
            ConfigTab& tab = configuration.tabs.emplace_back(ConfigTab{QStringLiteral("TAB %1").arg(t), {}});
            for (int p = 0; p < 2; ++p) {
                ConfigParameter& parameter = tab.parameters.emplace_back();
                parameter.name = QStringLiteral("P%1%2").arg(t).arg(p);
                // The values are 1, 2, 11 and 12: tab 1, parameter 0 gives 1 * 10 + 0 + 1 = 11. No
                // two are equal, so a mixed-up row shows.
                parameter.value = QString::number(t * 10 + p + 1);
                // Choosing the component leaves the property at kNoProperty, so the property has
                // to be written afterwards.
                ProjectConfiguration::ChooseComponent(model, parameter.bindings.emplace_back(), bound[t][p].first);
                parameter.bindings.back().property = QString::fromUtf8(bound[t][p].second);
            }
        }
    }
    // Saved with the configuration and loaded again into `loaded` with `reloaded`.
    void RoundTrip() {
        const QString path = PathOf(QStringLiteral("configured.tpx"));
        SaveSettings settings;
        // The model goes along because the binding holds only an index, while the file identifies
        // the component by GUID.
        settings.fillConfiguration = [this](CXmlDoc& doc, XmlNode e) { configuration.SaveToXml(doc, e, model); };
        ASSERT_TRUE(SaveProject(model, *pages, path, settings, saveMessages));
        LoadOptions options;
        // The bindings are looked up in the loaded model, so the indexes in `reloaded` are valid
        // there and not in `model`.
        options.loadConfiguration = [this](XmlNode e) { reloaded.LoadFromXml(e, loaded); };
        ASSERT_TRUE(LoadProject(loaded, *loadedPages, path, options).loaded);
        DeliverPostedMessages();
    }
    void Delete(int index) {
        // DeleteSelection works on whatever is selected, so the old selection is emptied first and
        // just this index goes.
        model.ClearSelection();
        model.selectedComponents.push_back(index);
        workbench::DeleteSelection(model);
        DeliverPostedMessages();
    }

    Dropped first, second, table;
    ProjectConfiguration configuration, reloaded;
};

TEST_F(ConfigurationTest, ReloadsIntoTheSameStructureBoundToTheSameComponents) {
    Fill();
    RoundTrip();
    ASSERT_EQ(reloaded.tabs.size(), 2u);
    for (std::size_t t = 0; t < 2; ++t) {
        EXPECT_EQ(reloaded.tabs[t].name, configuration.tabs[t].name);
        ASSERT_EQ(reloaded.tabs[t].parameters.size(), 2u);
        for (std::size_t p = 0; p < 2; ++p) {
            const ConfigParameter& saved = configuration.tabs[t].parameters[p];
            const ConfigParameter& back = reloaded.tabs[t].parameters[p];
            EXPECT_EQ(back.name, saved.name);
            EXPECT_EQ(back.value, saved.value);
            ASSERT_EQ(back.bindings.size(), 1u);
            const CompRecord& original = model.Component(saved.bindings[0].component);
            // An index of -1 would mean the GUID was not found; stopping here keeps it from being
            // used as an index below.
            ASSERT_GE(back.bindings[0].component, 0);
            EXPECT_EQ(loaded.Component(back.bindings[0].component).Guid(), original.Guid());
            EXPECT_EQ(back.bindings[0].property, saved.bindings[0].property);
            EXPECT_EQ(back.bindings[0].caption, original.caption);
            EXPECT_EQ(back.bindings[0].progId, original.progId);
        }
    }
    // The table's operator instance and its scheme twin share the GUID; the first in the table is bound.
    EXPECT_TRUE(loaded.Component(reloaded.tabs[1].parameters[0].bindings[0].component).isOperatorView);
}

TEST_F(ConfigurationTest, ABindingToADeletedComponentAppliesNothingAndIsDroppedAtTheNextSave) {
    Fill();
    Delete(second.scheme);
    configuration.ApplyAll(model);  // must not reach the deleted record
    // The parameter P00 still applies its "1", so one dead binding does not stop the others.
    EXPECT_EQ(Get(first.scheme, u"Value").ToDouble(), 1.0);
    RoundTrip();
    ASSERT_EQ(reloaded.tabs.size(), 2u);
    // Just the binding is lost: the parameter keeps its place in the tab and its value "2".
    EXPECT_TRUE(reloaded.tabs[0].parameters[1].bindings.empty());
    EXPECT_EQ(reloaded.tabs[0].parameters[1].value, u"2");

    // A GUID that no component carries loads unbound, with its stored caption and property.
    CXmlDoc doc;
    ASSERT_TRUE(doc.Create(QStringLiteral("Configuration")));
    XmlNode b = doc.GetRootElement().append_child("Tab").append_child("Property").append_child("Component");
    b.append_attribute("GUID") = "{12345678-1234-1234-1234-123456789ABC}";
    b.append_attribute("Caption") = "Пропавший";
    b.append_attribute("Property") = "Value";
    ProjectConfiguration stray;
    stray.LoadFromXml(doc.GetRootElement(), model);
    const ConfigBinding& binding = stray.tabs.at(0).parameters.at(0).bindings.at(0);
    EXPECT_EQ(binding.component, -1);
    EXPECT_EQ(binding.caption, u"Пропавший");
    // There is no expectation after this call; it passes by returning with an index of -1 among
    // the bindings.
    stray.ApplyAll(model);
}

TEST_F(ConfigurationTest, AppliesValuesByPropertyTypeWhateverTheLocale) {
    const QLocale saved;
    // German uses a decimal comma, so a reading of "2.5" by the default locale would not give 2.5.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ConfigParameter parameter;
    parameter.value = QStringLiteral("2.5");
    ConfigBinding& value = parameter.bindings.emplace_back();
    ProjectConfiguration::ChooseComponent(model, value, first.scheme);
    value.property = QStringLiteral("Value");
    // A row whose property is still to be chosen applies nothing.
    ConfigBinding& unchosen = parameter.bindings.emplace_back();
    ProjectConfiguration::ChooseComponent(model, unchosen, second.scheme);
    EXPECT_EQ(unchosen.property, ConfigBinding::kNoProperty);
    // The value 9 marks the component: had the unchosen row been applied, it would read 2.5
    // instead.
    Set(second.scheme, u"Value", 9.0f);
    configuration.tabs.push_back({QStringLiteral("TAB 0"), {parameter}});
    configuration.ApplyAll(model);
    // The default locale belongs to the whole process; left German, it would reach the tests that
    // run after this one.
    QLocale::setDefault(saved);
    EXPECT_EQ(Get(first.scheme, u"Value").ToDouble(), 2.5);
    EXPECT_EQ(Get(second.scheme, u"Value").ToDouble(), 9.0);
    EXPECT_TRUE(questions.messages.empty());
}

TEST_F(ConfigurationTest, ClosingTheProjectUnbindsButKeepsWhatTheRowsShow) {
    Fill();
    configuration.Unbind();
    for (const ConfigTab& tab : configuration.tabs)
        for (const ConfigParameter& parameter : tab.parameters) {
            EXPECT_EQ(parameter.bindings[0].component, -1);
            EXPECT_FALSE(parameter.bindings[0].property.isEmpty());
        }
    // A project loaded after the close is not driven by the old rows.
    configuration.ApplyAll(model);
    // The constant still has its default 0; a row that was still bound would have put P00's 1
    // there.
    EXPECT_EQ(Get(first.scheme, u"Value").ToDouble(), 0.0);
}

}  // namespace
}  // namespace tv
